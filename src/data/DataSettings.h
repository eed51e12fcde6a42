#pragma once

#include <QString>

namespace qvn {

// The settings the data module reads from the settings window at the moment it needs them.
class DataSettings {
public:
    virtual ~DataSettings() = default;
    // Text of `EdiBestandAnzahlTage`: days of call journal to keep.
    virtual QString retentionDaysText() const = 0;
};

} // namespace qvn
