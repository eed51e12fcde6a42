// The journal's search index: made for journals of older versions, kept current by triggers
// (also when another SQLite tool writes), made again after CallLog was rebuilt, and the typed
// text's form for it.
#include "QueryRows.h"
#include "data/DbConnection.h"
#include "data/JournalSearchIndex.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/TableStructure.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;
using qvn::test::firstColumn;

class TstJournalSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<DbConnection> memory;
    std::unique_ptr<DbConnection> data;
    std::unique_ptr<DbConnection> programData;

    void prepare() { schema::prepareTables(*data, *programData); }
    void addCall(const QString& zeitpunkt, const QString& callerId, const QString& name) {
        data->exec("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name, "
                   "Richtung) VALUES (:Z, 1, 1, :Rufer, '10', :Name, 'kom')",
                   {{"Z", zeitpunkt}, {"Rufer", callerId}, {"Name", name}});
    }
    // The CallerIDs of the rows the index names for a typed text.
    QStringList found(const QString& typed) {
        return firstColumn(*data, QStringLiteral("SELECT CallerID FROM CallLog WHERE rowid IN "
                                                 "(SELECT rowid FROM CallLogSuche WHERE "
                                                 "CallLogSuche MATCH '%1') ORDER BY CallerID")
                                      .arg(journalsearch::matchExpression(typed).replace(
                                          u'\'', QLatin1String("''"))));
    }

private Q_SLOTS:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        memory = std::make_unique<DbConnection>("Memory");
        memory->openMemory();
        data = std::make_unique<DbConnection>("DbQVN");
        data->openFile(dir->filePath("DbQVN.sqlite"));
        programData = std::make_unique<DbConnection>("DbProgramData");
        programData->openFile(dir->filePath("DbProgramData.sqlite"));
    }
    void cleanup() {
        programData.reset();
        data.reset();
        memory.reset();
        dir.reset();
    }

    void olderJournalGetsTheIndexOnce() {
        // a journal of a version without the index
        structure::createTable(*data, schema::callLog());
        addCall("2026-01-01 10:00:00.000", "0221555", "Müller, Hans");
        addCall("2026-01-02 10:00:00.000", "0300", "Berg");
        QVERIFY(!structure::tableExists(*data, journalsearch::tableName()));
        prepare();
        QCOMPARE(found("MÜLLER"), QStringList{"0221555"});
        QCOMPARE(found("030"), QStringList{"0300"});
        // a second start neither fills it again nor loses it
        prepare();
        QCOMPARE(data->scalar("SELECT count(*) FROM CallLogSuche").toInt(), 2);
        QCOMPARE(found("erg"), QStringList{"0300"});
    }

    void triggersKeepItCurrent() {
        prepare();
        addCall("2026-01-01 10:00:00.000", "0221555", "Straße");
        addCall("2026-01-02 10:00:00.000", "0300", "Yıldız");
        QCOMPARE(found("STRASSE"), QStringList{"0221555"});
        QCOMPARE(found("straße"), QStringList{"0221555"});
        QCOMPARE(found("yildiz"), QStringList{"0300"});
        data->exec("UPDATE CallLog SET Name = 'Schmidt' WHERE CallerID = '0300'");
        QCOMPARE(found("yildiz"), QStringList{});
        QCOMPARE(found("schmidt"), QStringList{"0300"});
        // a change outside numbers and name leaves the row found
        data->exec("UPDATE CallLog SET Dauer = '00:01:00' WHERE CallerID = '0300'");
        QCOMPARE(found("schmidt"), QStringList{"0300"});
        data->exec("DELETE FROM CallLog WHERE CallerID = '0221555'");
        QCOMPARE(found("strasse"), QStringList{});
        QCOMPARE(data->scalar("SELECT count(*) FROM CallLogSuche").toInt(), 1);
    }

    void rowsWrittenWithTheSqliteToolAreFound() {
        const QString tool = QStandardPaths::findExecutable("sqlite3");
        if (tool.isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        prepare();
        QProcess p;
        p.start(tool, {dir->filePath("DbQVN.sqlite"),
                       "INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name) "
                       "VALUES ('2026-01-01 10:00:00.000', 7, 7, '0171', '10', 'Weiß'); "
                       "UPDATE CallLog SET CallerID = '0172' WHERE CallID = 7;"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(found("weiss"), QStringList{"0172"});
        QCOMPARE(found("0171"), QStringList{});
    }

    void rebuiltJournalGetsItAgain() {
        prepare();
        addCall("2026-01-01 10:00:00.000", "0221555", "Berg");
        // a rebuild of the table (here: a field made longer) drops its triggers
        FieldDef name = *schema::callLog().field("Name");
        name.size = 64;
        structure::changeField(*data, "CallLog", "Name", name);
        prepare();
        addCall("2026-01-02 10:00:00.000", "0300", "Bergmann");
        QCOMPARE(found("berg"), (QStringList{"0221555", "0300"}));
    }

    void typedTextForTheIndex_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expression");
        QTest::newRow("one trigram") << "abc"
                                     << "\"abc\"";
        QTest::newRow("fewer than three characters") << "ab"
                                                     << "";
        QTest::newRow("umlauts count as one character") << "äö"
                                                        << "";
        QTest::newRow("LIKE wildcards") << "a%c"
                                        << "";
        QTest::newRow("LIKE single wildcard") << "a_c"
                                              << "";
        QTest::newRow("quote doubled") << "a\"b"
                                       << "\"a\"\"b\"";
        QTest::newRow("sharp s and dotless i as upper case reads them") << "Straßeı"
                                                                        << "\"Strassei\"";
    }
    void typedTextForTheIndex() {
        QFETCH(QString, typed);
        QFETCH(QString, expression);
        QCOMPARE(journalsearch::matchExpression(typed), expression);
    }
};

QTEST_GUILESS_MAIN(TstJournalSearch)
#include "tst_journalsearch.moc"
