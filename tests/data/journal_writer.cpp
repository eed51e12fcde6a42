// Writes whole calls through the data module until it is killed (or `count` calls are done)
// and prints "B <n>" once the row of call n is committed and "E <n>" once its end is. Call
// identifiers start again at 1 in every run and repeat every few calls, as a telephone system
// that restarts hands them out; call n dials 0221<n>. The crash test kills it at random moments.
#include "data/DataSettings.h"
#include "data/TDMDbIsam.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <cstdio>

namespace {
constexpr int IdsInUse = 8;
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    qvn::TDMDbIsam dm;
    dm.DataDir = QString::fromLocal8Bit(argv[1]);
    dm.ProgramDataDir = QString::fromLocal8Bit(argv[2]);
    const qint64 first = QByteArray(argv[3]).toLongLong();
    const qint64 count = argc > 4 ? QByteArray(argv[4]).toLongLong() : -1;
    dm.TimAutoLogIn->setInterval(0);
    dm.TimReadAfterDatabaseOpen->setInterval(0);
    QObject::connect(&dm, &qvn::TDMDbIsam::preparationFinished, &dm, [&] {
        QTimer::singleShot(0, &dm, [&] {
            for (qint64 n = first; count < 0 || n < first + count; ++n) {
                const int id = int((n - first) % IdsInUse) + 1;
                const QString number = "0221" + QString::number(n);
                if (dm.CreateRecordLog(id, id, false, true, "", number, "", "109") != 0)
                    return QCoreApplication::exit(1);
                std::printf("B %lld\n", n);
                std::fflush(stdout);
                if (dm.UpdRecordLog(id, id, false, true, number, "109",
                                    QDateTime::currentDateTime()) != 1 ||
                    dm.UpdRecordLogCallEnd(id, id, false, true, number, "109",
                                           QDateTime::currentDateTime()) < 1)
                    return QCoreApplication::exit(1);
                dm.UpdCallLogName(false, id);
                std::printf("E %lld\n", n);
                std::fflush(stdout);
            }
            QCoreApplication::exit(0);
        });
    });
    dm.startLogIn();
    return app.exec();
}
