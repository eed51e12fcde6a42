#pragma once

#include <QLockFile>
#include <QObject>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace qvn {

// One running copy per user: the lock file decides who runs; the running copy serves the local
// socket "TelUri", over which a second copy hands its arguments and asks for the call window.
// One message per connection: a command line ("dial" or "raise"), then the text in UTF-8.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock "Quorvin"; false when another copy holds it. A lock left by a crashed copy
    // is taken over.
    bool tryBecomePrimary();
    // Serves the socket (primary only); false when it cannot listen.
    bool listen();
    void stopListening();
    bool isListening() const;

    static QString lockPath();
    static QString socketPath();
    // A second copy's part: sends the dial text (when not empty) and the bring-forward request.
    static void handOver(const QString& text);

Q_SIGNALS:
    void dialRequested(const QString& text);
    void raiseRequested();

private:
    void readMessage(QLocalSocket* socket);

    std::unique_ptr<QLockFile> lock;
    QLocalServer* server = nullptr;
};

} // namespace qvn
