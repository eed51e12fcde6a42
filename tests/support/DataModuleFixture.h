#pragma once

#include "data/DataSettings.h"
#include "data/TDMDbIsam.h"

#include <QTemporaryDir>

namespace qvn::test {

// Retention days as the settings window would hold them.
struct FixedDataSettings : DataSettings {
    QString days;
    QString retentionDaysText() const override { return days; }
};

// A data module on fresh folders whose timers fire at once.
class DataModuleFixture {
public:
    DataModuleFixture();
    QString dataDir() const { return dir.filePath("data"); }
    QString programDataDir() const { return dir.filePath("programdata"); }
    // Runs the log-in chain; true when the preparation finished.
    bool open();

    QTemporaryDir dir;
    FixedDataSettings settings;
    TDMDbIsam dm;
};

} // namespace qvn::test
