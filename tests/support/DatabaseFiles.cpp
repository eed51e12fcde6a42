#include "DatabaseFiles.h"

namespace qvn::test {

void DatabaseFiles::openDatabases() {
    dir = std::make_unique<QTemporaryDir>();
    memory = std::make_unique<DbConnection>("Memory");
    memory->openMemory();
    data = std::make_unique<DbConnection>("DbQVN");
    data->openFile(dir->filePath("DbQVN.sqlite"));
    programData = std::make_unique<DbConnection>("DbProgramData");
    programData->openFile(dir->filePath("DbProgramData.sqlite"));
}

// The connections go before the folder that holds their files.
void DatabaseFiles::closeDatabases() {
    programData.reset();
    data.reset();
    memory.reset();
    dir.reset();
}

} // namespace qvn::test
