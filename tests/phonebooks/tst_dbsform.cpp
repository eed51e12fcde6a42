/*
 * Drives the connection form and its check window through their own buttons and fields, then looks
 * at what ended up in the QVNDbs table, the secrets store, the log box and the phonebook table.
 * init() builds a small customer file and a new form on the fixture's databases before each test,
 * and cleanup() takes the form away again. Answers to message boxes and input prompts are queued
 * in prompts before the click that opens them, because the click itself runs through the prompt.
 * The PostgreSQL tests skip themselves when no service is configured, while the mute server needs
 * nothing outside the process.
 */
#include "ConnectionFormRig.h"
#include "FallingSilentProxy.h"
#include "KeepPicture.h"
#include "data/DbConnection.h"
#include "phonebooks/extdb/TDFDbsChk.h"
#include "phonebooks/extdb/TDFDbsKfg.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/forms/MappingEditor.h"
#include "widgets/RadioGroup.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

namespace {

// A database server that answers the client's question for TLS ("no") and then never says
// another word: the connection is open, the log-in never answered.
class MuteAfterHello : public QTcpServer {
public:
    // The server lives on the test's own thread, so it accepts and answers only while that thread
    // runs an event loop. The loop drains the queue because one signal may stand for several
    // waiting connections.
    MuteAfterHello() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    // The length is given because the literal holds zero bytes, at which a plain C
                    // string would end.
                    static const QByteArray sslRequest("\x00\x00\x00\x08\x04\xd2\x16\x2f", 8);
                    // Whatever else arrives is read and dropped, which leaves the client waiting
                    // after its first answer.
                    if (s->readAll() == sslRequest)
                        s->write("N");
                });
        });
        // Without a port argument the system picks a free one; the test reads it back with
        // serverPort().
        listen(QHostAddress::LocalHost);
    }
};

} // namespace

// "DBS Properties" and "DBS Prüfen", driven by their controls: editing, saving and cancelling
// a connection, and checking it against a folder of SQLite files and the PostgreSQL service.
class TstDbsForm : public QObject, ConnectionFormRig<TDFDbsKfg> {
    Q_OBJECT

    DbConnection& programData() { return fixture->dm.DatabasePD(); }
    // The field name is pasted into the statement, so pass only literal column names. There is no
    // WHERE, so the result is clear only while QVNDbs holds a single row. A NULL column comes back
    // as an empty string.
    QString stored(const QString& field) {
        return programData().scalar("SELECT " + field + " FROM QVNDbs").toString();
    }

    // This name hides the one in the rig, so the call has to be qualified to reach the version
    // that also takes the table.
    TDFDbsChk* checkWindowOn(const QVariantMap& values) {
        return ConnectionFormRig::checkWindowOn("QVNDbs", values);
    }

private Q_SLOTS:
    // Runs before each test function and each data row. The form comes last because it is built on
    // the databases that openDataModule() has made ready. Of the two people only Berg has a number
    // starting with 0221, which is what the searches below rely on.
    void init() {
        QVERIFY(openDataModule("extern"));
        createPhonebookTable(fixture->dm.Memory());
        DbConnection customers("Kunden");
        customers.openFile(folder + "/Kunden.sqlite", false);
        customers.exec("CREATE TABLE Personen (Nachname TEXT, Vorname TEXT, Telefon TEXT)");
        customers.exec("INSERT INTO Personen VALUES ('Berg', 'Anna', '0221 4711'), "
                       "('Dorn', 'Carla', '089 5550')");
        form = std::make_unique<TDFDbsKfg>(programData(), fixture->dm.Memory(), &secrets);
    }

    // The form was built on the fixture's databases and the secrets store, so it is destroyed
    // before the next init() sets those up again.
    void cleanup() { form.reset(); }

    void editingThenOkOrCancel_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK saves") << true;
        QTest::newRow("Abbrechen drops") << false;
    }
    // Runs the same edits twice and differs only in the closing button. The OK row must find each
    // edit stored; the Abbrechen row must find the values the connection had before.
    void editingThenOkOrCancel() {
        QFETCH(bool, ok);
        insertConnection(programData(), "QVNDbs", {{"ConnectionName", "Kunden-DB"}});
        QVERIFY(form->openTable());
        form->show();
        // a new connection starts local: only the local sub-page is there
        QCOMPARE(form->PCAnbindung->currentWidget(), form->TSLocal);
        QVERIFY(!form->PCAnbindung->isTabVisible(form->PCAnbindung->indexOf(form->TSRemote)));
        // Index 1 is the remote choice: it swaps the visible sub-page at once, before anything is
        // saved.
        form->DBRGAnbindung->setItemIndex(1);
        QCOMPARE(form->PCAnbindung->currentWidget(), form->TSRemote);
        QVERIFY(!form->PCAnbindung->isTabVisible(form->PCAnbindung->indexOf(form->TSLocal)));
        // Key clicks go through the line edit as typing does and emit textEdited, which setText()
        // would not.
        QTest::keyClicks(form->EdiHost, "db.example");
        QTest::keyClicks(form->EdiPort, "5433");
        QTest::keyClicks(form->EdiUsername, "telefon");
        QTest::keyClicks(form->EdiPasswort, "geheim");
        form->DBMemoSql->setPlainText("SELECT 1 AS Name");
        // The signal is emitted directly, which saves working out a mouse position. first() needs
        // the list to hold an item that reads exactly "Name".
        Q_EMIT form->Mapping->ListBoxAttributes->itemDoubleClicked(
            form->Mapping->ListBoxAttributes->findItems("Name", Qt::MatchExactly).first());
        (ok ? form->ButOK : form->ButAbbrechen)->click();
        QVERIFY(!form->isVisible());
        // After a cancel the row still has its starting values: Modus reads "Local" and the other
        // columns read as empty.
        QCOMPARE(stored("Modus"), QString(ok ? "Remote" : "Local"));
        QCOMPARE(stored("Host"), QString(ok ? "db.example" : ""));
        QCOMPARE(stored("Port"), QString(ok ? "5433" : ""));
        QCOMPARE(stored("SQL"), QString(ok ? "SELECT 1 AS Name" : ""));
        QCOMPARE(stored("Attributes"), QString(ok ? "Name" : ""));
        // the password never lands in the table
        QVERIFY(stored("Passwort").isEmpty());
        // The password is kept under table, row number and field instead. After a cancel the
        // lookup must come out empty, so nothing may be stored before OK.
        QCOMPARE(secrets.stored.value("QVNDbs/1/Passwort"), QString(ok ? "geheim" : ""));
    }

    void folderButtonWritesTheFolderAndListsItsFiles() {
        insertConnection(programData(), "QVNDbs", {{"ConnectionName", "Kunden-DB"}});
        QVERIFY(form->openTable());
        // The answer must be queued before the click, since the folder prompt opens inside it.
        prompts.answerNext(folder);
        form->SBDirectoryDBIsam->click();
        QCOMPARE(prompts.shown.first().caption, QString("Datenbankverzeichnis auswählen ..."));
        QCOMPARE(form->DBEdiDirectoryDBIsam->text(), folder);
        // init() put one file into the folder, so exactly one entry is expected.
        QCOMPARE(form->FileListBoxDBIsam->count(), 1);
        QCOMPARE(form->FileListBoxDBIsam->item(0)->text(), QString("Kunden.sqlite"));
        // The folder shows in the form right after the prompt; the table is checked once OK has
        // saved it.
        form->ButOK->click();
        QCOMPARE(stored("Datenbankverzeichnis"), folder);
    }

    // SQLite keeps no temporary files in a folder per connection: the private folder's
    // controls say that it is not needed instead of taking a folder that nothing uses.
    void privateFolderSaysItIsNotNeeded() {
        form->show();
        keepPicture(form.get(), "TDFDbsKfg-Privatverzeichnis");
        // The casts give both entries one type, which the braced list needs because the controls
        // are of different classes.
        for (QWidget* control : {static_cast<QWidget*>(form->DBEdiPrivatDirDBIsam),
                                 static_cast<QWidget*>(form->SBPrivatDirDBIsam)}) {
            QVERIFY(!control->isEnabled());
            QVERIFY(control->toolTip().startsWith("Nicht benötigt"));
        }
    }

    // Follows one connection from connecting through searching to leaving it. The typed "0221"
    // becomes the pattern "0221%", which fits Berg's "0221 4711" but not Dorn's "089 5550", so one
    // row is expected in the log, the grid and the phonebook table.
    void checkWindowSearchesTheLocalFiles() {
        TDFDbsChk* check =
            checkWindowOn({{"ConnectionName", "Kunden-DB"},
                           {"Datenbankverzeichnis", folder},
                           {"SQL", "SELECT Nachname AS Name, Telefon AS Arbeit FROM Personen "
                                   "WHERE Telefon LIKE :SearchString || '%'"},
                           {"Attributes", "Name\nArbeit"},
                           {"AssignedFields", "Name\nArbeit"}});
        QVERIFY(check && check->isVisible());
        QCOMPARE(check->windowTitle(), QString("DBS Prüfen"));
        check->ButConnect->click();
        QVERIFY(check->isConnected());
        prompts.answerNext(QString("0221"));
        check->ButSuchen->click();
        QCOMPARE(prompts.shown.first().caption, QString("DBS Suche"));
        QCOMPARE(prompts.shown.first().text, QString("Suche nach: "));
        const QString log = check->DbsMemoResult->toPlainText();
        for (const char* line : {" Modus: Local", " Feld: Name Wert: Berg",
                                 " Feld: Arbeit Wert: 0221 4711", " SearchResult: 1"})
            QVERIFY2(log.contains(line), qPrintable(log));
        QCOMPARE(check->GridView->rowCount(), 1);
        QCOMPARE(check->GridView->item(0, 0)->text(), QString("Berg"));
        // The row reads source, name and number; the source is the ConnectionName.
        QCOMPARE(phonebookRows(fixture->dm.Memory()), QStringList{"Kunden-DB|Berg|0221 4711"});
        keepPicture(form.get(), "TDFDbsKfg");
        keepPicture(check, "TDFDbsChk");

        // moving on while connected asks first; No stays, Yes disconnects
        insertConnection(programData(), "QVNDbs", {{"ConnectionName", "Zweite"}});
        // The second connection was inserted past the form, so its rows are read again before
        // NavNext can reach it.
        form->rows().select();
        prompts.answerNext(QVariant::fromValue(Answer::No));
        form->findChild<QToolButton*>("NavNext")->click();
        QCOMPARE(form->DBEdiConnection->text(), QString("Kunden-DB"));
        QVERIFY(check->isConnected());
        prompts.answerNext(QVariant::fromValue(Answer::Yes));
        form->findChild<QToolButton*>("NavNext")->click();
        QCOMPARE(prompts.shown.last().text,
                 QString("Es besteht noch eine Datenbank-Verbindung!\nSoll diese nun getrennt "
                         "werden?"));
        QVERIFY(!check->isConnected());
        QCOMPARE(form->DBEdiConnection->text(), QString("Zweite"));
    }

    // Searches without connecting first. The whole list of prompts is compared, so the test also
    // fails if the window still asks for a search text.
    void searchWithoutPlaceholderSaysSo() {
        TDFDbsChk* check = checkWindowOn({{"ConnectionName", "Kunden-DB"},
                                          {"Datenbankverzeichnis", folder},
                                          {"SQL", "SELECT Nachname AS Name FROM Personen"}});
        QVERIFY(check);
        check->ButSuchen->click();
        QCOMPARE(prompts.texts(), QStringList{"Parameter ':SearchString' fehlt in SQL!"});
        QCOMPARE(prompts.shown.first().caption, QString("Fehler"));
    }

    void checkWindowOnThePostgresServer() {
        if (!servers.hasPostgres())
            QSKIP("no PostgreSQL service (QVN_PG_PORT)");
        // PostgreSQL folds unquoted names to lower case; the quotes keep the capitals that the log
        // is searched for below.
        TDFDbsChk* check = checkWindowOn(servers.postgresConnection(
            "Server", "SELECT 'Zentrale' AS \"Name\", :SearchString AS \"Arbeit\""));
        QVERIFY(check);
        QCOMPARE(form->EdiPasswort->text(), servers.pgPassword);
        prompts.answerNext(QString("0221 1"));
        // ButConnect was not clicked, so the search has to open the connection by itself.
        check->ButSuchen->click();
        const QString log = check->DbsMemoResult->toPlainText();
        QVERIFY2(log.contains(" Modus: Remote") && log.contains(" Feld: Arbeit Wert: 0221 1"),
                 qPrintable(log));
        // the password shows as one "*" per character, never in the clear
        QVERIFY(log.contains(" Passwort: " + QString(servers.pgPassword.size(), '*')));
        // This needs a service with a password, since every string contains the empty one.
        QVERIFY(!log.contains(servers.pgPassword));
        QCOMPARE(phonebookRows(fixture->dm.Memory()), QStringList{"Server|Zentrale|0221 1"});

        // a server that does not answer is named in the box
        form->DBRGAnbindung->setItemIndex(1);
        // These edits are not saved with OK; the check has to take them from the form as it
        // stands. Port 9 is used when silentPort is 0.
        form->EdiHost->setText("127.0.0.1");
        form->EdiPort->setText(QString::number(servers.silentPort ? servers.silentPort : 9));
        // Drops the search prompt from above, so that the count and first() below refer to this
        // connection attempt.
        prompts.clear();
        check->ButConnect->click();
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY2(prompts.shown.first().text.startsWith("Verbindungsaufbau Server gescheitert!"),
                 qPrintable(prompts.shown.first().text));
    }

    // A server that falls silent during the check's search: the window names the timeout and
    // its connection is closed, so the next step starts afresh.
    void checkWindowSearchOnAServerFallingSilent() {
        if (!servers.hasPostgres())
            QSKIP("no PostgreSQL service (QVN_PG_PORT)");
        FallingSilentProxy proxy(servers.pgHost, servers.pgPort, "qvn-verstummt");
        // The statement carries the same text that the proxy was given, so the silence starts when
        // the statement is sent and not while connecting.
        QVariantMap values = servers.postgresConnection(
            "Server", "SELECT 'qvn-verstummt' AS \"Name\", :SearchString AS \"Arbeit\"");
        // Host and port now lead to the proxy, while the rest of the log-in stays that of the real
        // service.
        values["Host"] = "127.0.0.1";
        values["Port"] = QString::number(proxy.serverPort());
        TDFDbsChk* check = checkWindowOn(values);
        QVERIFY(check);
        prompts.answerNext(QString("0221"));
        check->ButSuchen->click();
        QVERIFY(proxy.isSilent());
        // The first prompt asked for the search text, the second reports the failure.
        QCOMPARE(prompts.shown.size(), 2);
        QVERIFY2(prompts.shown.last().text.contains(DbsPhonebook::queryTimeout()),
                 qPrintable(prompts.shown.last().text));
        QVERIFY(!check->isConnected());
        QVERIFY(phonebookRows(fixture->dm.Memory()).isEmpty());
    }

    // A server that stays silent once the connection is open holds up neither the window nor
    // its timers while the check connects, and the box names the timeout.
    void checkWindowStaysResponsiveWhileTheServerIsMute() {
        MuteAfterHello server;
        TDFDbsChk* check = checkWindowOn({{"ConnectionName", "Stumm"},
                                          {"Modus", "Remote"},
                                          {"Host", "127.0.0.1"},
                                          {"Port", QString::number(server.serverPort())},
                                          {"Username", "quorvin"},
                                          {"SQL", "SELECT :SearchString AS Name"}});
        QVERIFY(check);
        int ticks = 0;
        QTimer clock;
        connect(&clock, &QTimer::timeout, [&] { ++ticks; });
        // At 100 ms a tick, five ticks mean that the event loop ran for about half a second during
        // the click. If the click blocked the thread, the timer could not fire and the mute server
        // could not even send its first answer.
        clock.start(100);
        check->ButConnect->click();
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY2(prompts.shown.first().text.startsWith("Verbindungsaufbau Stumm gescheitert!\n"
                                                       "Zeitüberschreitung"),
                 qPrintable(prompts.shown.first().text));
        QVERIFY(!check->isConnected());
        keepPicture(check, "TDFDbsChk-stummer-Server");
    }
};

// Supplies main() with the application object that widgets need. The moc include stands after the
// class because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TstDbsForm)
#include "tst_dbsform.moc"
