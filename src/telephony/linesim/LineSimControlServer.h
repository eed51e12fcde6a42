#pragma once

#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace qvn {

class SimulatedTelephonyService;

// Answers qvn-linesim: one request per connection on a socket only the user can reach (the
// user's checked private runtime folder, QLocalServer::UserAccessOption). See LineSimControl.h.
class LineSimControlServer : public QObject {
    Q_OBJECT

public:
    LineSimControlServer(SimulatedTelephonyService& service, QObject* parent = nullptr);

    // Listens on `path` (default lineSimSocketPath()); a stale socket file is replaced.
    // Returns false and keeps the reason in errorString() when that fails.
    bool listen(const QString& path = QString());
    QString errorString() const;
    QString socketPath() const;

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);

    SimulatedTelephonyService& m_service;
    QLocalServer* m_server;
    QString m_problem; // why there is no socket path, when there is none
};

} // namespace qvn
