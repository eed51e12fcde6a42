// Writes journal rows through the data module without end and prints each call id once its
// row is committed; the crash test kills it at random moments.
#include "data/DataSettings.h"
#include "data/TDMDbIsam.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    qvn::TDMDbIsam dm;
    dm.DataDir = QString::fromLocal8Bit(argv[1]);
    dm.ProgramDataDir = QString::fromLocal8Bit(argv[2]);
    const int firstId = QByteArray(argv[3]).toInt();
    dm.TimAutoLogIn->setInterval(0);
    dm.TimReadAfterDatabaseOpen->setInterval(0);
    QObject::connect(&dm, &qvn::TDMDbIsam::preparationFinished, &dm, [&] {
        QTimer::singleShot(0, &dm, [&] {
            for (int id = firstId;; ++id) {
                if (dm.CreateRecordLog(id, id, false, true, "", "0221 4711", "", "109") != 0)
                    QCoreApplication::exit(1);
                dm.UpdCallLogName(false, id);
                std::printf("%d\n", id);
                std::fflush(stdout);
            }
        });
    });
    dm.startLogIn();
    return app.exec();
}
