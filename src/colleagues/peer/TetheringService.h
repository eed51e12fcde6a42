#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace qvn {

// A running copy of the program as the tethering service knows it.
struct ManagerInfo {
    QString identifier; // unique per running manager, new on every start
    QString name;       // the host the manager runs on
    QString text;       // the member's identity text
};

// The app profile of a paired manager: where strings are sent to.
struct ProfileInfo {
    QString managerIdentifier;
    QString profileIdentifier;
};

// The LAN peer service the colleague network runs on: discovery, pairing by group name and
// password, and a string channel to every paired manager. One interface, so tests can fake it
// and another platform can swap it. Every signal arrives on the GUI thread.
class TetheringService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString identifier() const = 0;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
    virtual void setPassword(const QString& password) = 0;
    virtual void setGroup(const QString& group) = 0;

    // Discovers the managers of the same group on the allowed adapters and pairs with each;
    // keeps doing so, so managers that come later or come back pair as well.
    virtual void autoConnect() = 0;
    // Ends the pairing with one manager; it is not paired again before the next autoConnect().
    virtual void unpairManager(const QString& managerIdentifier) = 0;
    virtual QList<ManagerInfo> pairedManagers() const = 0;
    virtual QList<ProfileInfo> remoteProfiles() const = 0;
    // Forgets a profile until its manager pairs again.
    virtual void removeRemoteProfile(const QString& profileIdentifier) = 0;
    // Sends one string resource; throws Error when the profile is not connected.
    virtual void sendString(const ProfileInfo& profile, const QString& description,
                            const QString& value) = 0;

Q_SIGNALS:
    void newManager(const qvn::ManagerInfo& manager);
    void pairedFromLocal(const qvn::ManagerInfo& manager);
    void pairedToRemote(const qvn::ManagerInfo& manager);
    void unpairedManager(const qvn::ManagerInfo& manager);
    void remoteManagerShutdown(const QString& managerIdentifier);
    // Our attempt to pair failed on the password (or the key derived from it).
    void authErrorFromLocal(const QString& managerIdentifier);
    // A manager of our group with another password tried to pair with us.
    void authErrorFromRemote(const QString& managerIdentifier);
    void commError(const qvn::ManagerInfo& manager);
    void error(const QString& text);
    void endAutoConnect();
    void endManagersDiscovery(const QList<qvn::ManagerInfo>& managers);
    void endProfilesDiscovery(const QList<qvn::ProfileInfo>& profiles);
    void profileConnected(const qvn::ProfileInfo& profile);
    void profileDisconnected(const qvn::ProfileInfo& profile);
    void resourceReceived(const qvn::ProfileInfo& from, const QString& description,
                          const QString& value);
};

} // namespace qvn

Q_DECLARE_METATYPE(qvn::ManagerInfo)
Q_DECLARE_METATYPE(qvn::ProfileInfo)
