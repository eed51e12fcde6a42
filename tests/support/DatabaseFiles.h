#pragma once

#include "data/DbConnection.h"

#include <QTemporaryDir>
#include <memory>

namespace qvn::test {

// The data module's three connections on files of a fresh folder: opened in a test's init()
// and closed in its cleanup(), so that every test starts on empty databases.
struct DatabaseFiles {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<DbConnection> memory;
    std::unique_ptr<DbConnection> data;
    std::unique_ptr<DbConnection> programData;

    void openDatabases();
    void closeDatabases();
};

} // namespace qvn::test
