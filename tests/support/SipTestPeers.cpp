/*
 * Drives the SIP programs that telephony tests talk to, and reads back what they saw. The
 * environment supplies ports and accounts, kamcmd is run once per query, baresip is steered over a
 * TCP control socket, and SIPp runs as a child process. Most waits poll with QTest::qWait, so the
 * event loop keeps turning: socket data reaches readFrames() that way, and code under test in the
 * same thread can answer its peers meanwhile. For baresip, connectTo() comes first; for SIPp,
 * start() comes before finished(), and trace() has the exit code and console output only after
 * finished() saw the process end.
 */
#include "SipTestPeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTest>

namespace qvn::test {

// Collects the name of each unset or empty variable in `missing`, each followed by a space, so a
// test can name them when it skips or fails. The fields are filled in either way: a port that is
// absent or not a number becomes 0.
SipServices SipServices::fromEnvironment() {
    const auto env = QProcessEnvironment::systemEnvironment();
    SipServices s;
    const QStringList needed{"QVN_KAMAILIO_PORT", "QVN_SIPP_PORT",    "QVN_BARESIP_CTRL_PORT",
                             "QVN_SIP_USER",      "QVN_SIP_PASSWORD", "QVN_BARESIP_USER",
                             "QVN_KAMAILIO_CTL"};
    for (const QString& name : needed) {
        if (env.value(name).isEmpty())
            s.missing += name + QLatin1Char(' ');
    }
    s.kamailioPort = env.value("QVN_KAMAILIO_PORT").toInt();
    s.sippPort = env.value("QVN_SIPP_PORT").toInt();
    s.baresipControlPort = env.value("QVN_BARESIP_CTRL_PORT").toInt();
    s.user = env.value("QVN_SIP_USER");
    s.password = env.value("QVN_SIP_PASSWORD");
    s.baresipUser = env.value("QVN_BARESIP_USER");
    s.control = env.value("QVN_KAMAILIO_CTL");
    return s;
}

// An empty list means kamcmd answered but listed no address for the user, which differs from
// nullopt, where kamcmd did not finish within 5 seconds or exited with an error.
std::optional<QStringList> registeredContacts(const SipServices& services, const QString& user) {
    QProcess kamcmd;
    kamcmd.start(QStringLiteral("kamcmd"), {"-s", services.control, "ul.dump"});
    if (!kamcmd.waitForFinished(5000) || kamcmd.exitCode() != 0)
        return std::nullopt;
    // AoR: 1001 … Contact: <sip:1001@127.0.0.1:…> … the next AoR
    QStringList contacts;
    // Remembers whether the lines being read belong to the wanted user: every "AoR:" line sets it
    // anew, and "Address:" lines count only while it is true. Section 1 onwards is the text after
    // the first space, so "AoR: 1001" gives "1001", compared as a whole.
    bool ofUser = false;
    for (const QByteArray& raw : kamcmd.readAllStandardOutput().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("AoR:")))
            ofUser = line.section(QLatin1Char(' '), 1).trimmed() == user;
        else if (ofUser && line.startsWith(QLatin1String("Address:")))
            contacts << line.section(QLatin1Char(' '), 1).trimmed();
    }
    return contacts;
}

bool BaresipControl::connectTo(int port) {
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(3000))
        return false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] { readFrames(); });
    return true;
}

// TCP may deliver half a frame or several at once, so the bytes gather in `buffer` and the loop
// takes out complete frames until the rest is too short. Frames marked neither event nor response
// are dropped.
void BaresipControl::readFrames() {
    buffer += socket.readAll();
    // netstring: <length>:<payload>,
    for (;;) {
        const int colon = buffer.indexOf(':');
        if (colon < 0)
            return;
        const int length = buffer.left(colon).toInt();
        // The frame needs the length digits, the colon, the payload and the closing comma. For
        // "5:hello," the colon is at 1, so 1 + 1 + 5 + 1 = 8 bytes must be there; with fewer, the
        // buffer stays as it is until more arrives.
        if (buffer.size() < colon + 1 + length + 1)
            return;
        const QJsonObject frame = QJsonDocument::fromJson(buffer.mid(colon + 1, length)).object();
        buffer.remove(0, colon + 1 + length + 1);
        if (frame.value("event").toBool())
            events << frame;
        else if (frame.value("response").toBool())
            responses << frame;
    }
}

// Each command gets a new token, and only the response carrying it counts. Old responses stay in
// the list without harm, even one that came after its command had timed out.
bool BaresipControl::command(const QString& name, const QString& params) {
    const QString token = QString::number(++tokens);
    QJsonObject request{{"command", name}, {"token", token}};
    if (!params.isEmpty())
        request.insert("params", params);
    const QByteArray payload = QJsonDocument(request).toJson(QJsonDocument::Compact);
    // The length is that of the UTF-8 bytes, not of characters, as a netstring requires.
    socket.write(QByteArray::number(payload.size()) + ':' + payload + ',');
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        for (const QJsonObject& response : std::as_const(responses)) {
            if (response.value("token").toString() == token)
                return response.value("ok").toBool();
        }
        QTest::qWait(5);
    }
    return false;
}

// Looks at events already received before it waits, so one that came earlier counts too. Call
// clearEvents() before the action whose event is expected, or an older event of the same type ends
// the wait at once.
bool BaresipControl::waitForEvent(const QString& type, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!lastEvent(type).isEmpty())
            return true;
        QTest::qWait(5);
    }
    return false;
}

// Searches from the newest event back; an empty object means there is none of this type.
QJsonObject BaresipControl::lastEvent(const QString& type) const {
    for (auto it = events.crbegin(); it != events.crend(); ++it) {
        if (it->value("type").toString() == type)
            return *it;
    }
    return {};
}

// Passing the same number to -m (calls in total) and -l (calls at a time) lets all calls run at
// once and ends SIPp after them. A client counts as started when its process runs; a server only
// when its UDP socket is seen.
bool SippRun::start(const QString& scenario, int port, const QString& remote,
                    const QString& service, int calls, const QStringList& extra) {
    QStringList args{"-sf",
                     QStringLiteral(QUORVIN_SOURCE_DIR "/tests/support/scenarios/") + scenario,
                     "-i",
                     "127.0.0.1",
                     "-p",
                     QString::number(port),
                     "-m",
                     QString::number(calls),
                     "-l",
                     QString::number(calls),
                     "-timeout",
                     "40s",
                     "-nostdin",
                     "-trace_msg",
                     "-message_file",
                     dir.filePath("messages.log"),
                     "-trace_err",
                     "-error_file",
                     dir.filePath("errors.log")};
    if (!remote.isEmpty())
        args << "-s" << service << remote;
    args << extra;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("sipp"), args);
    if (!process.waitForStarted(3000))
        return false;
    if (!remote.isEmpty())
        return true;
    // A server scenario is ready once its socket shows up (SIPp shares the port, so a test
    // bind would not notice it).
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper();
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QFile table(QStringLiteral("/proc/net/udp"));
        if (table.open(QIODevice::ReadOnly) && table.readAll().contains(local))
            return true;
        QTest::qWait(20);
    }
    return false;
}

// On a timeout SIPp keeps running and `output` is unchanged, so a later call can wait on. Once it
// has ended, a crash or an exit code other than 0 counts as failure.
bool SippRun::finished(int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    if (process.state() != QProcess::NotRunning)
        return false;
    output = QStringLiteral("sipp exit code %1\n").arg(process.exitCode()) +
             QString::fromUtf8(process.readAll().right(3000));
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString SippRun::trace() const {
    // SIPp's own errors first, then the end of the message exchange.
    QString text = output;
    QFile errors(dir.filePath(QStringLiteral("errors.log")));
    if (errors.open(QIODevice::ReadOnly))
        text += QString::fromUtf8(errors.readAll());
    QFile messages(dir.filePath(QStringLiteral("messages.log")));
    if (messages.open(QIODevice::ReadOnly))
        text += QString::fromUtf8(messages.readAll().right(4000));
    return text;
}

// Ends SIPp while `dir` still exists: the members are destroyed after this body, and the temporary
// folder holding the open log files goes before `process` does.
SippRun::~SippRun() {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace qvn::test
