#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace qvn {

// The focused journal row a call-back mail is about.
struct CallBackRow {
    QDateTime zeitpunkt;
    QString callerId;
    QString name;
    QString calledId;
};

// The "mailto:" address of the call-back e-mail ("per E-Mail senden" in the call list): no
// recipient (the user picks one in the mail program), a subject naming time and caller, and a
// body from the mail template `MemoMailText` with the placeholders [Rufnummer], [Name] and
// [Ziel] filled in (any letter case).
//
// Subject and body are percent-encoded as RFC 6068 asks (UTF-8, line breaks CRLF), so caller
// text such as a name "x&cc=evil@example.org" stays text and cannot add recipients or headers.
namespace MailtoUrl {

// "Anruf am: <dd.MM.yyyy hh:mm:ss> von: [<name> - ]<caller>"; on one line.
QString callBackSubject(const CallBackRow& row);
// The filled template, lines separated and ended by CRLF; with an empty template the three
// lines "Anruf von: ", "Name: " and "Ziel: " with the row's values.
QString callBackBody(const CallBackRow& row, const QStringList& templateLines);
// A "mailto:" address with this subject and body and no recipient.
QUrl compose(const QString& subject, const QString& body);
// compose() of the two above.
QUrl callBack(const CallBackRow& row, const QStringList& templateLines);
// Hands the address to the user's mail program; throws Error when none is set up or none
// could be started.
void open(const QUrl& mailto);

} // namespace MailtoUrl

} // namespace qvn
