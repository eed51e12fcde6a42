#pragma once

#include "phonebooks/addressbook/CardDavAnswer.h"

#include <QByteArray>
#include <QDateTime>
#include <QFutureWatcher>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;

namespace qvn::carddav {

// Bytes an address book's answer may take. Ten thousand contacts of 2 KB each, or a thousand
// with a 40 KB photo, stay far below; a body beyond it is no address book but a fault or an
// attack, and reading it would take a multiple of it in memory.
constexpr qint64 MaxAnswerBytes = 64 * 1024 * 1024;
// Bytes of the answer the window copies in one pass of its event loop: what the network thread
// gathered while the window was busy is taken over in short steps, not in one copy of many MB.
constexpr qint64 ReadSliceBytes = 1024 * 1024;

// True for a plain http:// address with a password: the log-in the server asks for travels
// readable by anyone on the way. It still works (a server on this machine needs no TLS).
bool passwordTravelsInClear(const QString& url, const QString& password);
// What the profile form and the check window say then.
QString passwordInClearWarning();

// Reads every card of a CardDAV address book (RFC 6352 addressbook-query) without waiting:
// the answer arrives through `fetched` or `failed`, one of them once per start. The log-in is
// sent only when the server asks for it; where the query's answer leaves the cards' times of
// change out, a PROPFIND asks for them. The whole exchange has `timeoutMs`; an answer larger
// than MaxAnswerBytes is cut off and nothing of it is delivered. The answer is taken apart on
// a worker thread.
class AddressBookFetch : public QObject {
    Q_OBJECT
public:
    explicit AddressBookFetch(QObject* parent = nullptr);
    ~AddressBookFetch() override;

    void start(const QString& url, const QString& user, const QString& password, int timeoutMs);
    // Stops a running fetch; neither signal follows.
    void abort();
    bool isRunning() const { return m_reply || m_parseWanted; }

Q_SIGNALS:
    void fetched(const QList<qvn::carddav::ServerCard>& cards);
    // The German reason.
    void failed(const QString& reason);

private:
    struct Parsed {
        QList<ServerCard> cards;
        QString error;
    };
    void send(const QByteArray& verb, const char* body);
    // Takes one slice of the answer; the next pass takes the next, and the last one ends it.
    void onReadyRead();
    void onAnswered();
    void onTimeout();
    void onParsed();
    void fail(const QString& reason);
    void dropReply();
    static Parsed parse(const QByteArray& multistatus);

    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QFutureWatcher<Parsed> m_parsing;
    QByteArray m_body;
    QString m_url;
    QString m_user;
    QString m_password;
    bool m_loginSent = false;
    bool m_parseWanted = false;
    bool m_sliceQueued = false;
    // the cards of the query, while their times are asked for
    QList<ServerCard> m_cards;
    bool m_askingTimes = false;
};

} // namespace qvn::carddav
