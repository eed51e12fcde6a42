#pragma once

#include <QString>

namespace qvn {

struct PeerNetwork;

// The colleague network's settings as the page "Tethering" holds them, texts as typed.
struct ColleagueSettings {
    bool active = false;
    bool alarms = false;
    bool diagnostics = false;
    QString name;
    QString vorname;
    QString nebenstelle;
    QString password;
    QString group;
    QString multicast;
    QString port;
    QString adapter;
    // Comma-separated IPv4 addresses.
    QString peers;

    // "Name, Vorname - Nebenstelle": how the colleagues know me.
    QString identity() const;
    bool identityComplete() const;
    // Where the peer service looks for the group; throws Error with what is wrong.
    PeerNetwork peerNetwork() const;

    bool operator==(const ColleagueSettings&) const = default;
};

// Reads the colleague network's settings at the moment they are needed.
class ColleagueSettingsSource {
public:
    virtual ~ColleagueSettingsSource() = default;
    virtual ColleagueSettings colleagueSettings() const = 0;
};

} // namespace qvn
