#pragma once

#include "telephony/desk/DialogInfo.h"
#include "telephony/desk/SipMessage.h"

#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QUdpSocket;

namespace qvn {

// The account the subscription uses at the telephone system.
struct DialogSubscriptionAccount {
    // "host" or "host:port" (port 5060 when none).
    QString server;
    // The extension whose dialogs are watched.
    QString extension;
    // The authentication user; empty: the extension.
    QString user;
    QString password;
};

// Watches the calls of one extension through the telephone system's dialog event package: a
// SUBSCRIBE for event "dialog" over UDP, answered NOTIFYs whose dialog-info bodies it reports.
// It runs in the event loop without waiting: every step is a datagram or a timer.
//
// The subscription is refreshed before it expires; a refresh the telephone system no longer
// knows (it restarted) starts a new one; a request without an answer or a refused one counts as
// lost and is tried again every `retryMs`. A NOTIFY whose document is not newer than the last
// one is answered but not reported. Datagrams come only from the telephone system's
// address and port (the socket is connected to it).
class DialogSubscription : public QObject {
    Q_OBJECT
public:
    // The subscription's life the client asks for, in seconds.
    int expiresSeconds = 600;
    int retryMs = 10000;
    // The first retransmission of an unanswered request; doubled until `giveUpMs`.
    int retransmitMs = 500;
    int giveUpMs = 8000;

    explicit DialogSubscription(QObject* parent = nullptr);
    ~DialogSubscription() override;

    // Subscribes (again) with `account`; a server name is looked up first, without waiting.
    // False without server or extension, or with a port that is none.
    bool start(const DialogSubscriptionAccount& account);
    // Ends the subscription (a SUBSCRIBE with Expires 0) and stops every timer.
    void stop();
    bool isStarted() const { return m_started; }
    // The telephone system accepted the subscription and has not dropped it since.
    bool isSubscribed() const { return m_subscribed; }

Q_SIGNALS:
    void subscribedChanged(bool subscribed);
    // A NOTIFY body that could be read.
    void dialogInfoReceived(const qvn::DialogInfo& info);
    // A NOTIFY body that was refused; `reason` for the debug lines.
    void dialogInfoRefused(const QString& reason);
    // Each message sent or received, for the debug lines.
    void sipTraffic(const QString& direction, const QByteArray& message);

private:
    void connectSocket();
    void resubscribe();
    void newSubscription();
    void sendSubscribe();
    void send(const SipMessage& message);
    void readDatagrams();
    void handleResponse(const SipMessage& response);
    void handleRequest(const SipMessage& request);
    void answer(const SipMessage& request, int status, const QString& reason);
    void retransmit();
    void lost();
    void setSubscribed(bool subscribed);
    QString requestUri() const;
    QString localContact() const;

    DialogSubscriptionAccount m_account;
    QHostAddress m_serverAddress;
    quint16 m_serverPort = 5060;
    QString m_serverHost;
    QUdpSocket* m_socket = nullptr;
    QTimer m_refresh;
    QTimer m_retry;
    QTimer m_retransmit;
    qint64 m_retransmitWaited = 0;
    int m_retransmitInterval = 0;
    bool m_started = false;
    int m_lookupGeneration = 0;
    bool m_subscribed = false;
    // The dialog of the subscription.
    QString m_callId;
    QString m_fromTag;
    QString m_toTag;
    quint32 m_cseq = 0;
    // The version of the last dialog-info applied; -1 before the first.
    qint64 m_lastVersion = -1;
    QByteArray m_pending;
    QString m_pendingBranch;
    int m_pendingExpires = 0;
    // The last challenge, answered in every later request; a challenge answered once and given
    // again means the credentials are wrong.
    QString m_challengeHeader;
    QString m_challenge;
    bool m_challengeAnswered = false;
};

} // namespace qvn
