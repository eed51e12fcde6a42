/*
 * Creates the journal data on disk and opens it in two ways. buildJournalBenchData has to run
 * first: it makes the folders, files and tables and fills them through the raw SQLite handle.
 * After that openDataModule logs the program's data module in on those folders, and
 * openBareJournal opens a second connection to the same journal file. Phone numbers are computed
 * from a contact's index, so a benchmark can ask for a number known to exist without reading the
 * table.
 */
#include "JournalBenchData.h"

#include "data/DbConnection.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlFunctions.h"
#include "data/TDMDbIsam.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <sqlite3.h>

namespace qvn::bench {

namespace {

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because callers pass temporaries
// that are gone before sqlite3_step runs.
void bindText(sqlite3_stmt* st, int i, const QByteArray& text) {
    sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void fill(sqlite3* db, int calls, int contacts) {
    // One transaction around all rows; otherwise each INSERT would be committed on its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Kontakte (Name, Vorname, Arbeit, Mobil, ArbeitK, MobilK) "
                       "VALUES (?1, ?2, ?3, ?4, ?3, ?4)",
                       -1, &st, nullptr);
    for (int i = 0; i < contacts; ++i) {
        bindText(st, 1, "Name" + QByteArray::number(i));
        bindText(st, 2, "Vorname" + QByteArray::number(i));
        bindText(st, 3, workNumber(i).toUtf8());
        bindText(st, 4, mobileNumber(i).toUtf8());
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name, "
                       "Richtung, Connect, Disconnect, Dauer, DauerSek) "
                       "VALUES (?1, ?2, ?2, ?3, '109', NULL, 'kom', ?1, ?1, '00:00:00', 0)",
                       -1, &st, nullptr);
    const QDateTime start = QDateTime::currentDateTime().addDays(-170);
    for (int i = 0; i < calls; ++i) {
        // The qint64 keeps the product from overflowing, which an int would do from i = 147. With
        // 1,000,000 calls the rows lie 14.688 s apart, cut to whole seconds: 0, 14, 29, 44.
        const QDateTime when = start.addSecs(qint64(i) * 170 * 86400 / calls);
        bindText(st, 1, when.toString("yyyy-MM-dd HH:mm:ss.zzz").toUtf8());
        // Negative ids stay clear of the positive ones the call benchmarks count up.
        sqlite3_bind_int(st, 2, -1 - i);
        // every other call comes from a known contact
        bindText(st, 3, (i % 2 ? workNumber(i % contacts) : "99" + QString::number(i)).toUtf8());
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

namespace {

// `i` written with the digits 1 to 9 only, so that no number holds the international own
// prefix "0049", which the storage form would replace.
QString digitsWithoutZero(int i, int width) {
    // Base 9 with 1 added to each digit, lowest digit last: i = 10 at width 7 gives "1111122".
    // Numbers repeat once i reaches 9 to the power of width.
    QString out;
    for (int k = 0; k < width; ++k, i /= 9)
        out.prepend(QChar(u'1' + i % 9));
    return out;
}

} // namespace

QString workNumber(int i) {
    return QStringLiteral("0221") + digitsWithoutZero(i, 7);
}

QString mobileNumber(int i) {
    return QStringLiteral("0171") + digitsWithoutZero(i, 8);
}

JournalBenchData buildJournalBenchData(const QString& root, int calls, int contacts) {
    JournalBenchData d{root + "/data", root + "/programdata", calls, contacts};
    QDir().mkpath(d.dataDir);
    QDir().mkpath(d.programDataDir);
    DbConnection memory("Memory");
    memory.openMemory();
    DbConnection data("DbQVN");
    data.openFile(d.dataDir + "/DbQVN.sqlite");
    DbConnection programData("DbProgramData");
    programData.openFile(d.programDataDir + "/DbProgramData.sqlite");
    schema::prepareTables(data, programData);
    fill(data.sqliteHandle(), calls, contacts);
    return d;
}

void openDataModule(TDMDbIsam& dm, const JournalBenchData& data) {
    dm.DataDir = data.dataDir;
    dm.ProgramDataDir = data.programDataDir;
    dm.TimAutoLogIn->setInterval(0);
    dm.TimReadAfterDatabaseOpen->setInterval(0);
    QEventLoop loop;
    // A quit() before exec() has no effect, so the signal must arrive while the loop runs, not
    // from inside startLogIn.
    QObject::connect(&dm, &TDMDbIsam::preparationFinished, &loop, &QEventLoop::quit);
    dm.startLogIn();
    loop.exec();
}

sqlite3* openBareJournal(const JournalBenchData& data) {
    // Opened without the create flag, so the file must exist already. The caller closes the
    // handle.
    sqlite3* bare = nullptr;
    sqlite3_open_v2((data.dataDir + "/DbQVN.sqlite").toUtf8().constData(), &bare,
                    SQLITE_OPEN_READWRITE, nullptr);
    // SQL functions belong to one connection, so this handle needs its own registration.
    registerSqlFunctions(bare);
    return bare;
}

} // namespace qvn::bench
