/*
 * Checks the mailto: address built for a call-back request, first as text and then on its way
 * through the desktop. The table cases build an address from a row and a template, parse it with
 * an own small reader independent of QUrl and compare subject and body, so text from a caller's
 * name cannot turn into further header fields unnoticed. The last two tests hand addresses to the
 * real launcher, once with a fake mail program registered and once with none. They change desktop
 * settings, so they skip outside the test sandbox, and they run in the order declared.
 */
#include "base/Error.h"
#include "callwindow/MailtoUrl.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMultiMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;

namespace {

// Empty entries are the blank lines of the mail. Each entry ends in CR LF in the body, the last
// one too.
const QStringList InitialTemplate{
    QStringLiteral("Guten Tag,"),
    QString(),
    QStringLiteral("nachstehender Teilnehmer konnte Sie nicht erreichen und bittet um Rückruf:"),
    QString(),
    QStringLiteral("Rufnummer: [Rufnummer]"),
    QStringLiteral("Name: [Name]"),
    QStringLiteral("Ziel: [Ziel]"),
    QString(),
    QStringLiteral("Freundliche Grüße"),
};

// Fixed so that the subject is predictable. Minute 5 and second 9 show the padding with zeros:
// "14:05:09".
const QDateTime Zeitpunkt(QDate(2026, 12, 13), QTime(14, 5, 9));

// What a mail program takes from a mailto: address (RFC 6068), read without QUrl: the
// recipients before '?', then name=value header fields separated by '&', each percent-decoded.
struct ParsedMailto {
    bool valid = false;
    QString recipients;
    // A multimap, so a field that occurs twice is kept twice and shows up in keys().
    QMultiMap<QString, QString> fields;
};

ParsedMailto parseMailto(const QByteArray& url) {
    ParsedMailto parsed;
    if (!url.startsWith("mailto:"))
        return parsed;
    const QByteArray rest = url.mid(7);
    const qsizetype question = rest.indexOf('?');
    parsed.recipients = QString::fromUtf8(QByteArray::fromPercentEncoding(rest.left(question)));
    if (question >= 0) {
        // Split before decoding, the order that matters here: an escaped %26 inside a value stays
        // part of that value, while a bare '&' starts a new field, just as a mail program would
        // read it.
        for (const QByteArray& field : rest.mid(question + 1).split('&')) {
            const qsizetype eq = field.indexOf('=');
            // Field names are lowered because header names ignore case, so "BCC" could not slip
            // past the comparison of the keys.
            parsed.fields.insert(
                QString::fromUtf8(QByteArray::fromPercentEncoding(field.left(eq))).toLower(),
                QString::fromUtf8(QByteArray::fromPercentEncoding(field.mid(eq + 1))));
        }
    }
    parsed.valid = true;
    return parsed;
}

// True when the address carries nothing but unreserved characters, escapes and its own
// delimiters, so no shell, launcher or mail program can read more into it.
bool onlyPlainUrlCharacters(const QByteArray& url) {
    for (char c : url) {
        // The limit of 0x80 is needed since QChar also counts Latin-1 letters such as 0xE4 as
        // letters. Characters like '@', '+', '#', quotes and blanks are not in the list, so they
        // must arrive escaped, '@' as %40.
        if (!(QChar::isLetterOrNumber(uchar(c)) && uchar(c) < 0x80) &&
            !QByteArrayView("-._~%:?&=").contains(c))
            return false;
    }
    return true;
}

} // namespace

class TstMailtoUrl : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void callBackMail_data();
    void callBackMail();
    void mailProgramReceivesExactlySubjectAndBody();
    void withoutMailProgramTheUserIsTold();
};

void TstMailtoUrl::callBackMail_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    const QString timeText = QStringLiteral("Anruf am: 13.12.2026 14:05:09 von: ");

    QTest::newRow("initial template")
        << "Müller, Hans" << InitialTemplate << timeText + "Müller, Hans - 0221123456"
        << "Guten Tag,\r\n\r\nnachstehender Teilnehmer konnte Sie nicht erreichen und bittet um "
           "Rückruf:\r\n\r\nRufnummer: 0221123456\r\nName: Müller, Hans\r\nZiel: 4711\r\n\r\n"
           "Freundliche Grüße\r\n";
    // Without a template the body falls back to three fixed lines with number, name and target.
    QTest::newRow("empty template") << "Müller" << QStringList() << timeText + "Müller - 0221123456"
                                    << "Anruf von: 0221123456\r\nName: Müller\r\nZiel: 4711\r\n";
    QTest::newRow("placeholders in any case, repeated")
        << "Meier" << QStringList{"[NAME] ruft an: [rufnummer] / [Rufnummer]", "an [ZIEL]"}
        << timeText + "Meier - 0221123456"
        << "Meier ruft an: 0221123456 / 0221123456\r\nan 4711\r\n";
    // An empty name drops the " - " from the subject, and the line "[Name]" becomes an empty line.
    QTest::newRow("no name: no dash") << "" << QStringList{"[Name]"} << timeText + "0221123456"
                                      << "\r\n";
    QTest::newRow("name adding a recipient")
        << "x&cc=evil@example.org" << QStringList{"Name: [Name]"}
        << timeText + "x&cc=evil@example.org - 0221123456"
        << "Name: x&cc=evil@example.org\r\n";
    // The name already contains escapes. Its '%' has to be encoded as %25, so that decoding once
    // gives back "%26" and not '&'.
    QTest::newRow("name adding headers with escapes and a fragment")
        << "x%26bcc%3Devil@example.org&to=a@b.c#frag?body=y" << QStringList{"[Name]"}
        << timeText + "x%26bcc%3Devil@example.org&to=a@b.c#frag?body=y - 0221123456"
        << "x%26bcc%3Devil@example.org&to=a@b.c#frag?body=y\r\n";
    // The subject must stay one line, so the break becomes a blank there. The body keeps it, and
    // "Bcc:" is then just text inside the body field.
    QTest::newRow("name with a line break and a header")
        << "x\r\nBcc: evil@example.org" << QStringList{"Name: [Name]"}
        << timeText + "x Bcc: evil@example.org - 0221123456"
        << "Name: x\r\nBcc: evil@example.org\r\n";
    // Inserted values are not searched for placeholders again, or "[Ziel]" would become 4711. The
    // '+' must also come back as a plus, not as a blank.
    QTest::newRow("name looking like a placeholder stays")
        << "[Ziel] + 1" << QStringList{"[Name]"} << timeText + "[Ziel] + 1 - 0221123456"
        << "[Ziel] + 1\r\n";
}

void TstMailtoUrl::callBackMail() {
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    const CallBackRow row{Zeitpunkt, QStringLiteral("0221123456"), name, QStringLiteral("4711")};

    const QUrl url = MailtoUrl::callBack(row, lines);
    QVERIFY(url.isValid());
    const QByteArray encoded = url.toEncoded();
    QVERIFY2(onlyPlainUrlCharacters(encoded), encoded.constData());

    const ParsedMailto mail = parseMailto(encoded);
    QVERIFY(mail.valid);
    QCOMPARE(mail.recipients, QString());
    // keys() is sorted and repeats a key for each of its values, so this demands exactly one body
    // and one subject; a cc or a second body would make the list longer.
    QCOMPARE(mail.fields.keys(), (QStringList{"body", "subject"}));
    QCOMPARE(mail.fields.value("subject"), subject);
    QCOMPARE(mail.fields.value("body"), body);
}

// The whole road: QDesktopServices, xdg-open and the desktop's mailto: handler, here a fake
// mail program registered in the sandbox that writes down the address it was given.
void TstMailtoUrl::mailProgramReceivesExactlySubjectAndBody() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs the desktop's URL launcher (xcb platform)");
    const QString sandbox = qEnvironmentVariable("QVN_TEST_SANDBOX");
    if (sandbox.isEmpty())
        QSKIP("registers a mail program: only inside the test sandbox");
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        QSKIP("xdg-open (xdg-utils) is not installed");

    const QString received = sandbox + QStringLiteral("/mailto-received.txt");
    const QString program = sandbox + QStringLiteral("/fakemail");
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes the address to a temporary name and then renames it, so the file waited
    // for below appears only when complete. printf '%s' adds no line end and does not interpret
    // the '%' signs of the address.
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" '" +
                 received.toUtf8() + "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    QVERIFY(QDir().mkpath(applications));
    QFile desktop(applications + "/qvn-fakemail.desktop");
    QVERIFY(desktop.open(QIODevice::WriteOnly));
    // %u hands the address over as a single argument, which the script reads as $1.
    desktop.write("[Desktop Entry]\nType=Application\nName=Fake mail\nExec=" + program.toUtf8() +
                  " %u\nMimeType=x-scheme-handler/mailto;\n");
    desktop.close();
    QFile mimeapps(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
    QVERIFY(mimeapps.open(QIODevice::WriteOnly));
    mimeapps.write("[Default Applications]\nx-scheme-handler/mailto=qvn-fakemail.desktop\n");
    mimeapps.close();

    // The name carries an apostrophe, quotes, a command substitution and '&', which would break
    // the address or run as a command if some step on the way put it into a shell line unescaped.
    const CallBackRow row{Zeitpunkt, QStringLiteral("+49 221 123456"),
                          QStringLiteral("Ölmann & Söhne'; rm -rf ~ \"$(id)\"&cc=evil@example.org"),
                          QStringLiteral("4711")};
    MailtoUrl::open(MailtoUrl::callBack(row, InitialTemplate));

    // The mail program runs as a process of its own, so the appearing file is the only sign that
    // it was called; starting the launcher can take seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(received), 20000);
    QFile got(received);
    QVERIFY(got.open(QIODevice::ReadOnly));
    const ParsedMailto mail = parseMailto(got.readAll());
    QVERIFY(mail.valid);
    QCOMPARE(mail.recipients, QString());
    QCOMPARE(mail.fields.keys(), (QStringList{"body", "subject"}));
    QCOMPARE(mail.fields.value("subject"), MailtoUrl::callBackSubject(row));
    QCOMPARE(mail.fields.value("body"), MailtoUrl::callBackBody(row, InitialTemplate));
    // The two comparisons above take their expected text from MailtoUrl itself. This one is
    // written out, so an error shared by both sides would still show.
    QVERIFY(mail.fields.value("body").contains(QStringLiteral(
        "Rufnummer: +49 221 123456\r\nName: Ölmann & Söhne'; rm -rf ~ \"$(id)\"&cc=")));
}

// No program takes mailto: addresses: the opener would report success and do nothing.
void TstMailtoUrl::withoutMailProgramTheUserIsTold() {
    if (qEnvironmentVariable("QVN_TEST_SANDBOX").isEmpty())
        QSKIP("changes the desktop's defaults: only inside the test sandbox");
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QSKIP("xdg-mime (xdg-utils) is not installed");
    // Takes back what the test before registered; nothing happens when the files are not there.
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/mimeapps.list");
    QFile::remove(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/qvn-fakemail.desktop");
    QProcess query;
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
    QVERIFY(query.waitForFinished(10000));
    // A default set for the whole machine remains after the removal, and open() would then start a
    // real mail program.
    if (!query.readAllStandardOutput().trimmed().isEmpty())
        QSKIP("this machine has a mail program for every user");
    const CallBackRow row{Zeitpunkt, QStringLiteral("4711"), QString(), QStringLiteral("201")};
    try {
        MailtoUrl::open(MailtoUrl::callBack(row, InitialTemplate));
        // Reached only when open() returns without throwing, which is the silent failure this test
        // is for.
        QFAIL("no mail program, and nothing said");
    } catch (const Error& e) {
        QVERIFY(e.message().startsWith("Es ist kein E-Mail-Programm eingerichtet."));
    }
}

QTEST_MAIN(TstMailtoUrl)
#include "tst_mailtourl.moc"
