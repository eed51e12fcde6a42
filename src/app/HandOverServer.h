#pragma once

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace qvn {

// The running copy's end of the hand-over (HandOverProtocol.h). A connection must deliver its
// request within `requestTimeoutMs` or it is closed; beyond `maxConnections` open at once a new
// one is answered "busy" and closed, so idle or stuck clients can neither use up the
// descriptors nor keep a second start out for long.
class HandOverServer : public QObject {
    Q_OBJECT
public:
    explicit HandOverServer(QObject* parent = nullptr);

    // Serves the socket at `path` (user access only), replacing a dead copy's socket file.
    bool listen(const QString& path);
    bool isListening() const;
    QString errorString() const;

    int requestTimeoutMs = 3000;
    int maxConnections = 16;

Q_SIGNALS:
    // A complete request, emitted from the event loop after the client has its answer, so a
    // box opened by a receiver never holds up the connection.
    void received(const QString& text);
    // An alarm request, emitted the same way.
    void alarmReceived();

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);
    static void answer(QLocalSocket* socket, const QByteArray& reply);

    QLocalServer* m_server;
    int m_open = 0;
};

} // namespace qvn
