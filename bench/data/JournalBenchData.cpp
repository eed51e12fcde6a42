/*
 * Writes synthetic contacts and calls to disk and opens the result through the data module or the
 * bare engine. buildJournalBenchData prepares the tables, lets fill insert the rows in one
 * transaction and then checks the counts; a failed insert or a wrong count ends the process. The
 * store has to be built before it is opened, because openBareJournal does not create a missing
 * file.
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

// SQLITE_TRANSIENT makes SQLite copy the bytes, which the callers need: they pass temporaries that
// are gone before the statement is stepped.
void bindText(sqlite3_stmt* st, int i, const QByteArray& text) {
    sqlite3_bind_text(st, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Runs a statement of the data set's build; a failed one ends the bench, which must never
// measure a set only partly built.
void run(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        qFatal("building the bench data failed: %s", sqlite3_errmsg(db));
}

void step(sqlite3* db, sqlite3_stmt* st) {
    run(db, sqlite3_step(st));
    // The reset readies the statement for the next row but keeps its bindings, so a loop has to
    // rebind each parameter that changes.
    sqlite3_reset(st);
}

qint64 countOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    run(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr));
    if (sqlite3_step(st) != SQLITE_ROW)
        qFatal("counting the bench data failed: %s", sqlite3_errmsg(db));
    const qint64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

void expectCount(sqlite3* db, const char* what, const char* sql, qint64 expected) {
    const qint64 n = countOf(db, sql);
    if (n != expected)
        qFatal("the bench data holds %lld %s instead of %lld", n, what, expected);
}

void fill(sqlite3* db, int calls, int contacts) {
    run(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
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
        step(db, st);
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db,
                       "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name, "
                       "Richtung, Connect, Disconnect, Dauer, DauerSek) "
                       "VALUES (?1, ?2, ?2, ?3, '109', NULL, 'kom', ?1, ?1, '00:00:00', 0)",
                       -1, &st, nullptr);
    const QDateTime start = QDateTime::currentDateTime().addDays(-170);
    for (int i = 0; i < calls; ++i) {
        // The product is made in 64 bits before the division: 170 days are 14,688,000 seconds, so
        // 1,000,000 calls are 14.688 s apart and calls 1 and 2 land 14 s and 29 s after the start.
        // With zero calls the division is not reached.
        const QDateTime when = start.addSecs(qint64(i) * 170 * 86400 / calls);
        bindText(st, 1, when.toString("yyyy-MM-dd HH:mm:ss.zzz").toUtf8());
        // Ids run from -1 downwards, apart from the positive ids of the measured calls;
        // verifyJournalBenchData counts the rows by that sign.
        sqlite3_bind_int(st, 2, -1 - i);
        // every other call comes from a known contact
        bindText(st, 3, (i % 2 ? workNumber(i % contacts) : "99" + QString::number(i)).toUtf8());
        step(db, st);
    }
    sqlite3_finalize(st);
    run(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

} // namespace

namespace {

// `i` written with the digits 1 to 9 only, so that no number holds the international own
// prefix "0049", which the storage form would replace.
QString digitsWithoutZero(int i, int width) {
    QString out;
    // Writes i in base 9 with each digit raised by one: i = 10 and width 7 give 1111122. Values
    // from 9^width on repeat earlier ones.
    for (int k = 0; k < width; ++k, i /= 9)
        out.prepend(QChar(u'1' + i % 9));
    return out;
}

} // namespace

// Seven places tell 4,782,969 contacts apart; with more, two would share a number.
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
    verifyJournalBenchData(data.sqliteHandle(), d);
    return d;
}

void verifyJournalBenchData(sqlite3* db, const JournalBenchData& data) {
    expectCount(db, "journal rows", "SELECT count(*) FROM CallLog WHERE CallID < 0", data.calls);
    expectCount(db, "contacts", "SELECT count(*) FROM Kontakte", data.contacts);
    // the search indexes name every row once, and a contact's name is found
    expectCount(db, "rows of the journal's index", "SELECT count(*) FROM CallLogSuche",
                countOf(db, "SELECT count(*) FROM CallLog"));
    expectCount(db, "index builds under way", "SELECT count(*) FROM SuchindexAufbau", 0);
    // Contacts count from 0, so Name1234 needs at least 1235 of them. The lower-case search term
    // also requires the index to ignore case.
    if (data.contacts > 1234 &&
        countOf(db, "SELECT count(*) FROM Kontakte WHERE rowid IN (SELECT rowid FROM "
                    "KontakteSuche WHERE KontakteSuche MATCH '\"name1234\"')") < 1)
        qFatal("the contacts' search index does not find name1234");
}

void openDataModule(TDMDbIsam& dm, const JournalBenchData& data) {
    dm.DataDir = data.dataDir;
    dm.ProgramDataDir = data.programDataDir;
    dm.TimAutoLogIn->setInterval(0);
    dm.TimReadAfterDatabaseOpen->setInterval(0);
    QEventLoop loop;
    // The signal has to arrive while loop.exec runs, since a quit before exec has no effect; until
    // it comes, this function does not return.
    QObject::connect(&dm, &TDMDbIsam::preparationFinished, &loop, &QEventLoop::quit);
    dm.startLogIn();
    loop.exec();
}

sqlite3* openBareJournal(const JournalBenchData& data) {
    sqlite3* bare = nullptr;
    sqlite3_open_v2((data.dataDir + "/DbQVN.sqlite").toUtf8().constData(), &bare,
                    SQLITE_OPEN_READWRITE, nullptr);
    // SQL functions belong to one connection, so the bare one needs its own registration before
    // statements that call them can be prepared. The caller closes the handle.
    registerSqlFunctions(bare);
    return bare;
}

} // namespace qvn::bench
