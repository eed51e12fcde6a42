/*
 * Joins the typed name fields into one identity text and turns the typed network texts into a
 * PeerNetwork, throwing Error on the first value it cannot use.
 */
#include "colleagues/ColleagueSettings.h"

#include "base/Error.h"
#include "colleagues/peer/LanTethering.h"

namespace qvn {

QString ColleagueSettings::identity() const {
    return name + QStringLiteral(", ") + vorname + QStringLiteral(" - ") + nebenstelle;
}

bool ColleagueSettings::identityComplete() const {
    return !name.isEmpty() && !vorname.isEmpty() && !nebenstelle.isEmpty();
}

PeerNetwork ColleagueSettings::peerNetwork() const {
    PeerNetwork network;
    network.multicastGroup = QHostAddress(multicast.trimmed());
    if (network.multicastGroup.isNull() || !network.multicastGroup.isMulticast())
        throw Error(QStringLiteral("Die Multicast-Adresse \"%1\" ist keine IPv4-Multicast-Adresse.")
                        .arg(multicast));
    // toInt gives 0 for an empty or non-numeric text, so the range check catches those too; it
    // also keeps the cast to quint16 from wrapping, as 65536 would become 0.
    const int number = port.toInt();
    if (number <= 0 || number > 65535)
        throw Error(QStringLiteral("Der Port \"%1\" ist ungültig (1 bis 65535).").arg(port));
    network.port = quint16(number);
    network.adapter = adapter.trimmed();
    // Doubled commas are dropped, but a part made of blanks alone is rejected.
    for (const QString& peer : peers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (QHostAddress(peer.trimmed()).protocol() != QAbstractSocket::IPv4Protocol)
            throw Error(QStringLiteral("\"%1\" ist keine IPv4-Adresse.").arg(peer.trimmed()));
        network.staticPeers << peer.trimmed();
    }
    return network;
}

} // namespace qvn
