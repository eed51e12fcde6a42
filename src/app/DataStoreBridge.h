#pragma once

#include "app/DataStoreControl.h"

namespace qvn {

class TDMDbIsam;

// Lets the controller drive the data module through its narrow control interface.
class DataStoreBridge : public DataStoreControl {
public:
    explicit DataStoreBridge(TDMDbIsam& dataModule)
        : dm(dataModule) {}

    void setDataDir(const QString& dir) override;
    void setProgramDataDir(const QString& dir) override;
    void startLogIn() override;
    bool contactKeysAdded() const override;
    QString programDataConnection() const override;
    void shutdown() override;

private:
    TDMDbIsam& dm;
};

} // namespace qvn
