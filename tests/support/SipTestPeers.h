#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <optional>

namespace qvn::test {

// The ports and account of the SIP services started by scripts/services.d; empty `missing`
// when all are there.
struct SipServices {
    static SipServices fromEnvironment();
    QString missing;
    int kamailioPort = 0;
    int sippPort = 0;
    int baresipControlPort = 0;
    QString user;
    QString password;
    QString baresipUser;
    // kamailio's control socket, for kamcmd.
    QString control;
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(kamailioPort); }
};

// The contacts kamailio keeps for `user` (from `kamcmd ul.dump`); nullopt when kamcmd failed.
std::optional<QStringList> registeredContacts(const SipServices& services, const QString& user);

// baresip's ctrl_tcp interface: netstring-framed JSON commands, responses and events.
class BaresipControl {
public:
    bool connectTo(int port);
    // Sends a command and waits for its response; false when it failed or did not come.
    bool command(const QString& name, const QString& params = QString());
    // Waits for an event of `type` (e.g. "CALL_INCOMING") that came after the last clear.
    bool waitForEvent(const QString& type, int timeoutMs = 10000);
    QJsonObject lastEvent(const QString& type) const;
    void clearEvents() { events.clear(); }

private:
    void readFrames();

    QTcpSocket socket;
    QByteArray buffer;
    QList<QJsonObject> events;
    QList<QJsonObject> responses;
    int tokens = 0;
};

// One SIPp run of a scenario from tests/support/scenarios.
class SippRun {
public:
    // A server scenario listens on `port`; a client scenario (remote not empty) calls
    // `service` at `remote`, `calls` times at once. `extra` arguments come last (a later "-i"
    // replaces the local address 127.0.0.1).
    bool start(const QString& scenario, int port, const QString& remote = QString(),
               const QString& service = QString(), int calls = 1, const QStringList& extra = {});
    // Waits for SIPp to end; true when all its calls succeeded.
    bool finished(int timeoutMs = 30000);
    // The messages SIPp exchanged, for failure output.
    QString trace() const;
    ~SippRun();

private:
    QProcess process;
    QTemporaryDir dir;
    QString output;
};

} // namespace qvn::test
