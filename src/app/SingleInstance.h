#pragma once

#include <QLockFile>
#include <QObject>
#include <memory>

namespace qvn {

class HandOverServer;

// One running copy per user: the lock file decides who runs; the running copy serves the local
// socket "TelUri", over which a second copy hands its arguments and asks for the call window
// (HandOverProtocol.h). Both live in the user's runtime folder (RuntimeFolder).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock "Quorvin"; false when another copy holds it. A lock left by a crashed copy
    // is taken over.
    bool tryBecomePrimary();
    // After a failed tryBecomePrimary(): empty when another copy holds the lock, else why the lock
    // could not be taken (German).
    QString lockProblem() const;
    // Serves the socket (primary only); false when it cannot listen.
    bool listen();
    void stopListening();
    bool isListening() const;
    // The hand-over server while listening (tests shorten its limits).
    HandOverServer* server() const { return m_server; }

    static QString lockPath();
    static QString socketPath();
    // A second copy's part: hands the dial text (empty: only bring forward) to the running copy.
    // Empty when it was taken; else why not, in German.
    static QString handOver(const QString& text);
    // The same for the alarm key (`quorvin --alarm`).
    static QString handOverAlarm();

Q_SIGNALS:
    void dialRequested(const QString& text);
    void raiseRequested();
    // The alarm key was handed over; the receiver decides whether alarms are active.
    void alarmRequested();
    // A handed-over text was not dialed (dialTextProblem): why, in German.
    void linkRefused(const QString& why);

private:
    std::unique_ptr<QLockFile> m_lock;
    HandOverServer* m_server = nullptr;
};

} // namespace qvn
