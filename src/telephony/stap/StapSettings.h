#pragma once

#include <QString>

namespace qvn {

// The STAP settings as the settings page holds them (texts as typed).
struct StapSettings {
    QString host;
    QString port;
    QString commandLine;
    QString extension;
};

// Source of the STAP settings; the controller reads its live controls at every call.
class StapSettingsSource {
public:
    virtual ~StapSettingsSource() = default;
    virtual StapSettings stapSettings() const = 0;
};

} // namespace qvn
