/*
 * Keeps paired managers and their profiles in two lists and answers the test's calls with signals
 * at once. Both identifiers come from the part of the text after its last dash, so unpairing can
 * work out the profile from the stored manager alone. Sending checks the target against the
 * profile list and records the string, and sentTo filters that record by manager.
 */
#include "FakeTethering.h"

#include "base/Error.h"

namespace qvn::test {

using namespace qvn;

namespace {
// "Berg, Anna - 11" gives "11". A text without a dash comes back whole, only trimmed.
QString extensionOf(const QString& text) {
    return text.section(QLatin1Char('-'), -1).trimmed();
}
} // namespace

ManagerInfo FakeTethering::pair(const QString& text, bool fromLocal) {
    const ManagerInfo manager{QStringLiteral("ID-") + extensionOf(text), QStringLiteral("host"),
                              text};
    const ProfileInfo profile{manager.identifier, QStringLiteral("P-") + extensionOf(text)};
    // Pairing the same extension twice leaves the lists alone, with the first text kept, but still
    // emits the signal below.
    if (!std::any_of(m_managers.cbegin(), m_managers.cend(),
                     [&](const ManagerInfo& m) { return m.identifier == manager.identifier; })) {
        m_managers << manager;
        m_profiles << profile;
    }
    if (fromLocal)
        Q_EMIT pairedFromLocal(manager);
    else
        Q_EMIT pairedToRemote(manager);
    return manager;
}

void FakeTethering::receive(const ManagerInfo& from, const QString& description,
                            const QString& value) {
    Q_EMIT resourceReceived({from.identifier, QStringLiteral("P")}, description, value);
}

void FakeTethering::unpairManager(const QString& managerIdentifier) {
    for (int i = 0; i < m_managers.size(); ++i) {
        if (m_managers[i].identifier != managerIdentifier)
            continue;
        // The copy outlives the list entry: its text names the profile to remove, and the signal
        // goes out once both lists are updated.
        const ManagerInfo manager = m_managers.takeAt(i);
        removeRemoteProfile(QStringLiteral("P-") + extensionOf(manager.text));
        Q_EMIT unpairedManager(manager);
        return;
    }
}

void FakeTethering::removeRemoteProfile(const QString& profileIdentifier) {
    m_profiles.removeIf(
        [&](const ProfileInfo& p) { return p.profileIdentifier == profileIdentifier; });
}

void FakeTethering::sendString(const ProfileInfo& profile, const QString& description,
                               const QString& value) {
    // Only the profile identifier decides. After removeRemoteProfile alone, the manager is still
    // listed as paired but sending to it throws.
    if (!std::any_of(m_profiles.cbegin(), m_profiles.cend(), [&](const ProfileInfo& p) {
            return p.profileIdentifier == profile.profileIdentifier;
        }))
        throw Error(QStringLiteral("nicht verbunden"));
    sent << Sent{profile, description, value};
}

QList<FakeTethering::Sent> FakeTethering::sentTo(const ManagerInfo& manager) const {
    QList<Sent> result;
    for (const Sent& s : sent)
        if (s.to.managerIdentifier == manager.identifier)
            result << s;
    return result;
}

} // namespace qvn::test
