/*
 * Forwards each control call unchanged to the data module, which is held by reference and not
 * owned, so the module must outlive the bridge.
 */
#include "app/DataStoreBridge.h"

#include "data/TDMDbIsam.h"

namespace qvn {

void DataStoreBridge::setDataDir(const QString& dir) {
    dm.DataDir = dir;
}

void DataStoreBridge::setProgramDataDir(const QString& dir) {
    dm.ProgramDataDir = dir;
}

void DataStoreBridge::startLogIn() {
    dm.startLogIn();
}

bool DataStoreBridge::contactKeysAdded() const {
    return dm.ContactKeysAdded();
}

QString DataStoreBridge::programDataConnection() const {
    return dm.DatabasePD().database().connectionName();
}

void DataStoreBridge::shutdown() {
    dm.shutdown();
}

} // namespace qvn
