/*
 * Points a data module at fresh folders, shortens its timers and runs its log-in.
 */
#include "DataModuleFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QTimer>

namespace qvn::test {

DataModuleFixture::DataModuleFixture() {
    QDir().mkpath(dataDir());
    QDir().mkpath(programDataDir());
    dm.DataDir = dataDir();
    dm.ProgramDataDir = programDataDir();
    dm.setSettings(&settings);
    dm.TimAutoLogIn->setInterval(0);
    dm.TimReadAfterDatabaseOpen->setInterval(0);
    dm.TimJournalRetry->setInterval(20);
}

bool DataModuleFixture::open() {
    QSignalSpy prepared(&dm, &TDMDbIsam::preparationFinished);
    dm.startLogIn();
    // wait() counts only signals arriving while it runs; false after 10 seconds without one.
    return prepared.wait(10000);
}

} // namespace qvn::test
