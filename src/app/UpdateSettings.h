#pragma once

#include <QString>

namespace qvn {

// Where the "Info" page's update check reads the release description.
class UpdateSettings {
public:
    virtual ~UpdateSettings() = default;
    virtual QString updateUrl() const = 0;
};

} // namespace qvn
