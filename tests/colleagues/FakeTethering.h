#pragma once

#include "colleagues/peer/TetheringService.h"

namespace qvn::test {

// A tethering service without a network: the test pairs colleagues, delivers their strings and
// reads what was sent.
class FakeTethering : public qvn::TetheringService {
    Q_OBJECT
public:
    struct Sent {
        qvn::ProfileInfo to;
        QString description;
        QString value;
    };

    QString identifier() const override { return QStringLiteral("OWN-ID"); }
    void setText(const QString& text) override { m_text = text; }
    QString text() const override { return m_text; }
    void setPassword(const QString& password) override { m_password = password; }
    void setGroup(const QString& group) override { m_group = group; }
    void autoConnect() override { ++autoConnects; }
    void unpairManager(const QString& managerIdentifier) override;
    QList<qvn::ManagerInfo> pairedManagers() const override { return m_managers; }
    QList<qvn::ProfileInfo> remoteProfiles() const override { return m_profiles; }
    void removeRemoteProfile(const QString& profileIdentifier) override;
    void sendString(const qvn::ProfileInfo& profile, const QString& description,
                    const QString& value) override;

    // Pairs a colleague (identifier "ID-<extension>", profile "P-<extension>").
    qvn::ManagerInfo pair(const QString& text, bool fromLocal = false);
    void receive(const qvn::ManagerInfo& from, const QString& description, const QString& value);
    // The strings sent to one colleague.
    QList<Sent> sentTo(const qvn::ManagerInfo& manager) const;

    QList<Sent> sent;
    int autoConnects = 0;
    QString m_password;
    QString m_group;

private:
    QString m_text;
    QList<qvn::ManagerInfo> m_managers;
    QList<qvn::ProfileInfo> m_profiles;
};

} // namespace qvn::test
