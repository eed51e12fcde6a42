#pragma once

#include <QString>

namespace qvn {

// What the controller asks of the data store: where the databases live, when to log in, and
// the orderly close at the end.
class DataStoreControl {
public:
    virtual ~DataStoreControl() = default;
    virtual void setDataDir(const QString& dir) = 0;
    virtual void setProgramDataDir(const QString& dir) = 0;
    // (Re-)opens the databases by the log-in timer; preparation ends with the controller's
    // dataStorePrepared().
    virtual void startLogIn() = 0;
    // The preparation added the normalized number fields to the contacts this run.
    virtual bool contactKeysAdded() const = 0;
    // The name of the program-data database's SQL connection in this process.
    virtual QString programDataConnection() const = 0;
    virtual void shutdown() = 0;
};

} // namespace qvn
