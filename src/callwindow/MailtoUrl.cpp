#include "callwindow/MailtoUrl.h"

#include "base/Error.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>

namespace qvn::MailtoUrl {

namespace {

const QString Crlf = QStringLiteral("\r\n");
constexpr int MailProgramQueryMs = 3000;

// The desktop's opener reports success for a mailto: address even when no program takes it, and
// then nothing happens: ask the desktop's defaults first. Unknown (no xdg-mime) counts as yes.
bool mailProgramSetUp() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("x-scheme-handler/mailto")});
    if (!query.waitForFinished(MailProgramQueryMs) || query.exitStatus() != QProcess::NormalExit)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// Single pass, so a value that itself looks like a placeholder is left as it is.
QString fillPlaceholders(const QString& text, const CallBackRow& row) {
    static const QRegularExpression placeholder(QStringLiteral(R"(\[(Rufnummer|Name|Ziel)\])"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString filled;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) {
        filled += text.mid(done, m.capturedStart() - done);
        const QString name = m.captured(1).toLower();
        filled += name == QLatin1String("rufnummer") ? row.callerId
                  : name == QLatin1String("name")    ? row.name
                                                     : row.calledId;
        done = m.capturedEnd();
    }
    return filled + text.mid(done);
}

// Line breaks in a mail body are CRLF, whatever the text brought along.
QString withCrlf(QString text) {
    text.replace(Crlf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), Crlf);
}

// A subject is one header line: a line break from caller text must not start another header.
QString oneLine(QString text) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    return text.replace(breaks, QStringLiteral(" "));
}

QByteArray encoded(const QString& text) {
    // Everything but the unreserved characters, so '&', '=', '#', '%' and '+' stay text.
    return QUrl::toPercentEncoding(text);
}

} // namespace

QString callBackSubject(const CallBackRow& row) {
    QString subject = QStringLiteral("Anruf am: ") +
                      row.zeitpunkt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
                      QStringLiteral(" von: ");
    if (!row.name.isEmpty())
        subject += row.name + QStringLiteral(" - ");
    return oneLine(subject + row.callerId);
}

QString callBackBody(const CallBackRow& row, const QStringList& templateLines) {
    const QString body = templateLines.isEmpty()
                             ? QStringLiteral("Anruf von: ") + row.callerId + Crlf +
                                   QStringLiteral("Name: ") + row.name + Crlf +
                                   QStringLiteral("Ziel: ") + row.calledId
                             : fillPlaceholders(templateLines.join(Crlf), row);
    return withCrlf(body + Crlf);
}

QUrl compose(const QString& subject, const QString& body) {
    const QByteArray url =
        "mailto:?subject=" + encoded(oneLine(subject)) + "&body=" + encoded(withCrlf(body));
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QUrl callBack(const CallBackRow& row, const QStringList& templateLines) {
    return compose(callBackSubject(row), callBackBody(row, templateLines));
}

void open(const QUrl& mailto) {
    if (!mailProgramSetUp())
        throw Error(QStringLiteral("Es ist kein E-Mail-Programm eingerichtet.\nBitte legen Sie in "
                                   "den Einstellungen Ihres Desktops ein Standardprogramm für "
                                   "E-Mail fest."));
    if (!QDesktopServices::openUrl(mailto))
        throw Error(QStringLiteral("Das E-Mail-Programm konnte nicht gestartet werden."));
}

} // namespace qvn::MailtoUrl
