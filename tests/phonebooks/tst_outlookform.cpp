/*
 * Drives the profile form and its check window through their own controls and checks what reaches
 * the profile table, the secrets store, the log, the message boxes and the contacts table. Every
 * test starts from a fresh data module, a two-card file and a new form made in init. Most then
 * call checkWindowOn, which hands one profile row to the rig and gets the check window back, and
 * press its buttons from there. Profiles live in DatabasePD, imported contacts in the journal, and
 * the cards just read in KontakteM in the memory database.
 */
#include "ConnectionFormRig.h"
#include "KeepPicture.h"
#include "data/DbConnection.h"
#include "phonebooks/OutsidePhonebooks.h"
#include "phonebooks/addressbook/TDFOutlookChk.h"
#include "phonebooks/addressbook/TDFOutlookKfg.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/forms/MappingEditor.h"
#include "widgets/RadioGroup.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

using namespace qvn;
using namespace qvn::test;

namespace {

// Attributes and Fields belong together line by line: LastName goes to Name,
// BusinessTelephoneNumber to Arbeit. Both have five lines, so a change to one needs the same
// change at the same place in the other.
const char* const Attributes = "EntryID\nLastName\nFirstName\nBusinessTelephoneNumber\n"
                               "LastModificationTime";
const char* const Fields = "UID\nName\nVorname\nArbeit\nEditiert";

} // namespace

// "Outlook Properties [Kontakte]" and "Outlook-Verbindung prüfen", driven by their controls:
// the address-book source, the mapping, and each import step on a folder of .vcf files and on
// the Radicale service.
class TstOutlookForm : public QObject, ConnectionFormRig<TDFOutlookKfg> {
    Q_OBJECT

    DbConnection& journal() { return fixture->dm.Database(); }
    // The field name goes straight into the SQL text, so pass column names only. There is no WHERE
    // clause: the result is clear only while the table holds a single profile.
    QString stored(const QString& field) {
        return fixture->dm.DatabasePD().scalar("SELECT " + field + " FROM QVNOutlook").toString();
    }
    // Imported contacts carry the profile's name in Datenursprung, which is how the tests tell the
    // contacts of two profiles apart.
    int contactsOf(const QString& profile) {
        return journal()
            .scalar("SELECT count(*) FROM Kontakte WHERE Datenursprung = :P", {{"P", profile}})
            .toInt();
    }

    TDFOutlookChk* checkWindowOn(const QVariantMap& values) {
        QVariantMap row{{"ConnectionName", "Adressbuch"},
                        {"DefaultFolder", "F"},
                        {"FolderID", folder},
                        {"Attributes", Attributes},
                        {"AssignedFields", Fields}};
        // Inserted last, so the caller's values replace the defaults above: {"FolderID", folder +
        // "/fehlt"} takes the place of the real folder, while the other columns stay.
        row.insert(values);
        // The base class must be named, because this method hides the rig's method of the same
        // name and a plain call with two arguments would not compile.
        return ConnectionFormRig::checkWindowOn("QVNOutlook", row);
    }

private Q_SLOTS:
    // Qt Test runs this before each test and again before each data row, so contacts and profiles
    // from one row don't reach the next.
    void init() {
        QVERIFY(openDataModule("kontakte"));
        QFile f(folder + "/team.vcf");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Anna has a work number and Lars has none. The counts in the tests rest on this
        // difference: two cards are read, one contact is copied.
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-anna\r\nN:Berg;Anna\r\n"
                "TEL;TYPE=WORK:0221 4711\r\nEND:VCARD\r\n"
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u-lars\r\nN:Leer;Lars\r\nEND:VCARD\r\n");
        // Closing writes out the buffered text, so the cards are complete on disk before a test
        // reads them.
        f.close();
        // The form is given the databases of the fixture, so it can only be made once
        // openDataModule has succeeded.
        form = std::make_unique<TDFOutlookKfg>(fixture->dm.DatabasePD(), journal(), &secrets);
    }

    // Runs after a failed test too, so the next init doesn't meet a form left over from this one.
    void cleanup() { form.reset(); }

    void sourceControlsFollowTheDefaultFolder() {
        insertConnection(fixture->dm.DatabasePD(), "QVNOutlook", {{"ConnectionName", "Buch"}});
        QVERIFY(form->openTable());
        form->show();
        // a profile starts on the desktop's contacts folder
        QVERIFY(form->DBCBDefaultFolder->isChecked());
        QVERIFY(!form->ButSelectFolder->isVisible());
        QVERIFY(!form->DBEdiFolderID->isEnabled() && !form->LabFolderID->isEnabled());
        // the name is fixed once the profile is saved
        QVERIFY(form->DBEdiConnection->isReadOnly());
        form->DBCBDefaultFolder->click();
        QVERIFY(form->ButSelectFolder->isVisible() && form->DBEdiFolderID->isEnabled());
        // The adapter follows the check box at once; OK has not been pressed yet.
        QCOMPARE(form->HkOutlookAdapter->DefaultFolder, 0);
        // The answer has to be queued before the click that asks for the folder.
        prompts.answerNext(folder);
        form->ButSelectFolder->click();
        QCOMPARE(form->DBEdiFolderID->text(), folder);
        form->DBRGAktImportOutlook->setItemIndex(0);
        form->DBRGModusImport->setItemIndex(0);
        QTest::keyClicks(form->EdiPasswort, "geheim");
        // Nothing is read back from the table until OK has been pressed; the checks below cover
        // the folder, both radio groups and the password.
        form->ButOK->click();
        QCOMPARE(stored("DefaultFolder"), QString("F"));
        QCOMPARE(stored("FolderID"), folder);
        QCOMPARE(stored("Aktivierung"), QString("0"));
        QCOMPARE(stored("ModusImport"), QString("0"));
        // The password goes to the secrets store under a key naming table and field, and its
        // column in the profile table stays empty.
        QVERIFY(stored("Passwort").isEmpty());
        QCOMPARE(secrets.stored.value("QVNOutlook/1/Passwort"), QString("geheim"));

        // a new profile takes a name; Abbrechen removes it again
        form->show();
        form->findChild<QToolButton*>("NavInsert")->click();
        QVERIFY(!form->DBEdiConnection->isReadOnly());
        QTest::keyClicks(form->DBEdiConnection, "Neu");
        form->ButAbbrechen->click();
        // Only the profile inserted at the start is left; "Neu" was typed but not kept.
        QCOMPARE(fixture->dm.DatabasePD().scalar("SELECT count(*) FROM QVNOutlook").toInt(), 1);
    }

    void copyButtonsAppendTheSelectionInPaletteOrder() {
        insertConnection(fixture->dm.DatabasePD(), "QVNOutlook", {{"ConnectionName", "Buch"}});
        QVERIFY(form->openTable());
        QListWidget* palette = form->Mapping->ListBoxAttributes;
        // Selected in the reverse of the expected order, so the result shows that the order of
        // selecting doesn't count. The palette has to allow several selected entries, or the
        // second would replace the first.
        for (const char* name : {"LastModificationTime", "EntryID"})
            palette->findItems(name, Qt::MatchExactly).first()->setSelected(true);
        form->SBCopyAttribute->click();
        form->Mapping->ListBoxDbFields->findItems("UID", Qt::MatchExactly)
            .first()
            ->setSelected(true);
        form->SBCopyDbFields->click();
        form->ButOK->click();
        // The stored lines are joined with CR LF, unlike the constants at the top, which use a
        // bare LF.
        QCOMPARE(stored("Attributes"), QString("EntryID\r\nLastModificationTime"));
        QCOMPARE(stored("AssignedFields"), QString("UID"));
    }

    void checkWindowRunsEachStep() {
        TDFOutlookChk* check = checkWindowOn({});
        QVERIFY(check && check->isVisible());
        QCOMPARE(check->windowTitle(), QString("Outlook-Verbindung prüfen"));
        check->ButConnect->click();
        // A local folder is read completely within the click, so the log can be taken without
        // waiting.
        const QString log = check->OutlookMemoResult->toPlainText();
        // Each line is looked for on its own, so the order of the log lines is not checked.
        for (const char* line : {" Connection: Adressbuch", " DefaultFolder: False",
                                 " Erstelle Memory-Table "
                                 "'KontakteM' ...",
                                 " ... erfolgreich erstellt", " OnDataBegin", " SearchResult: 2",
                                 " Attribut: LastName Value: Berg", " OnDataEnd"})
            QVERIFY2(log.contains(line), qPrintable(log));
        QCOMPARE(check->ProgressBar->value(), 0);
        QVERIFY(!check->LabDauer->text().isEmpty());
        check->PCResult->setCurrentWidget(check->GridKontakteM);
        // Both cards are in the memory table, including the one without a number; the sorting out
        // happens later, when contacts are copied.
        QCOMPARE(check->GridKontakteM->model()->rowCount(), 2);
        keepPicture(form.get(), "TDFOutlookKfg");
        keepPicture(check, "TDFOutlookChk");
        check->PCResult->setCurrentIndex(0);
        // a second table is refused while the first is there
        check->ButCreateTable->click();
        check->ButUpdMod0->click();
        QVERIFY2(check->OutlookMemoResult->toPlainText().contains(
                     " UpdateTabKontakte(Modus 0): gestartet ..."),
                 qPrintable(check->OutlookMemoResult->toPlainText()));
        // only the contact with a number is copied
        QCOMPARE(contactsOf("Adressbuch"), 1);
        // The second import meets a contact that is already there, and the count staying at 1
        // shows that it isn't added twice.
        check->ButUpdMod1->click();
        QCOMPARE(contactsOf("Adressbuch"), 1);
        // closing the form closes the check window, which deletes KontakteM
        form->close();
        QVERIFY(!check || !check->isVisible());
        QCOMPARE(fixture->dm.Memory()
                     .scalar("SELECT count(*) FROM sqlite_master WHERE name = 'KontakteM'")
                     .toInt(),
                 0);
    }

    // "Connect" pressed again while the cards are being taken starts the reading afresh: the
    // first one ends there instead of going on into the second one's table.
    void connectAgainWhileReadingStartsAfresh() {
        TDFOutlookChk* check = checkWindowOn({});
        QVERIFY(check);
        // runs while the first card is taken: each card lets the window's events run
        QTimer::singleShot(0, check->ButConnect, &QPushButton::click);
        // The timer's click can only run once this one lets events through, so it is nested inside
        // it. Control returns here after both readings are over.
        check->ButConnect->click();
        const QString log = check->OutlookMemoResult->toPlainText();
        // Two readings began but only one reached its end, so the first was broken off.
        QCOMPARE(log.count(" OnDataEnd"), 1);
        QVERIFY2(!log.contains("Doppelte"), qPrintable(log));
        // Cards of the first reading going into the second's table would show up here as more than
        // two rows.
        QCOMPARE(fixture->dm.Memory().scalar("SELECT count(*) FROM KontakteM").toInt(), 2);
    }

    void readingErrorsStopOnlyWhenAsked_data() {
        QTest::addColumn<bool>("stop");
        QTest::newRow("Im Fehlerfall anhalten") << true;
        QTest::newRow("logged only") << false;
    }
    void readingErrorsStopOnlyWhenAsked() {
        QFETCH(bool, stop);
        // init creates no "fehlt", so the connection fails in both data rows.
        TDFOutlookChk* check = checkWindowOn({{"FolderID", folder + "/fehlt"}});
        QVERIFY(check);
        check->CBStopOnError->setChecked(stop);
        check->ButConnect->click();
        QVERIFY(check->OutlookMemoResult->toPlainText().contains(" OnError: Adressbuch"));
        // The error is logged either way. With the box ticked, its text is also shown, ahead of
        // the closing message: two boxes instead of one, in this order.
        QStringList expected;
        if (stop)
            expected << "Adressbuch \"" + folder + "/fehlt\" nicht gefunden";
        expected << "Verbindungsaufbau Adressbuch gescheitert!";
        QCOMPARE(prompts.texts(), expected);
    }

    // The import of every profile, asked for by the contacts dialog while the check window is
    // shown, takes only the form's current profile in the import mode it shows, logged there.
    void importWithTheCheckWindowShown_data() {
        // The data function runs before init, so the expected text holds %1 for the folder and the
        // test fills it in. "team.vcf" also shows that a single file can serve as the address
        // book.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("copied");
        QTest::newRow("read") << "team.vcf" << QStringList() << QStringList() << 1;
        QTest::newRow("missing")
            << "fehlt" << QStringList{"Adressbuch: Adressbuch \"%1/fehlt\" nicht gefunden"}
            << QStringList{"Verbindungsaufbau Adressbuch gescheitert!"} << 0;
    }
    void importWithTheCheckWindowShown() {
        QFETCH(QString, source);
        QFETCH(QStringList, failures);
        QFETCH(int, copied);
        // The Aktiv flags are set against the expected outcome: the shown profile is inactive yet
        // imported, the other is active yet left out.
        TDFOutlookChk* check = checkWindowOn({{"Aktiv", "F"}, {"FolderID", folder + "/" + source}});
        QVERIFY(check);
        insertConnection(fixture->dm.DatabasePD(), "QVNOutlook",
                         {{"Aktiv", "T"},
                          {"ConnectionName", "Andere"},
                          {"DefaultFolder", "F"},
                          {"FolderID", folder},
                          {"Attributes", Attributes},
                          {"AssignedFields", Fields}});
        // The mode is changed on the form without pressing OK, and the log must still name Modus
        // 0.
        form->DBRGModusImport->setItemIndex(0);
        OutsidePhonebooks connectors(fixture->dm.DatabasePD(), journal(), fixture->dm.Memory(),
                                     &secrets);
        // Empty until the callback has run, which tells "not finished yet" from "finished without
        // failures", where it holds an empty list.
        std::optional<QStringList> failed;
        QList<int> progress;
        connectors.ImportOutlookProfiles(
            [&failed](const PhonebookSourceFailures& f) {
                failed = QStringList();
                for (const PhonebookSourceFailure& one : f)
                    *failed << one.source + ": " + one.reason;
            },
            [&progress](int percent) { progress << percent; });
        // Keeps the event loop running until the import reports back; the callbacks write to the
        // local variables above, so the test must not go on earlier.
        QTRY_VERIFY(failed.has_value());
        for (QString& f : failures)
            f = f.arg(folder);
        QCOMPARE(*failed, failures);
        // Compares with the "boxes" column of the current data row directly, which is why that
        // column isn't fetched above.
        QTEST(prompts.texts(), "boxes");
        QCOMPARE(contactsOf("Adressbuch"), copied);
        QCOMPARE(contactsOf("Andere"), 0);
        const QString log = check->OutlookMemoResult->toPlainText();
        QVERIFY2(log.contains(" Connection: Adressbuch"), qPrintable(log));
        if (copied > 0) {
            QVERIFY2(log.contains(" UpdateTabKontakte(Modus 0): gestartet ..."), qPrintable(log));
            // two cards: half the book, all of it, and the bar is reset
            QCOMPARE(progress, (QList<int>{50, 100, 0}));
        }
    }

    // A password for a plain http:// address book is said to travel unencrypted; it still
    // works, the warning refuses nothing.
    void passwordOverPlainHttpIsWarnedOf_data() {
        // The rows vary one thing at a time: the scheme counts in either case, and the warning
        // needs a password as well as an address that is really used, which it isn't with the
        // standard folder.
        QTest::addColumn<bool>("standardFolder");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("warned");
        QTest::newRow("http, password") << false << "http://127.0.0.1:9/anna/"
                                        << "geheim" << true;
        QTest::newRow("HTTP, password") << false << "HTTP://127.0.0.1:9/anna/"
                                        << "geheim" << true;
        QTest::newRow("https, password") << false << "https://127.0.0.1:9/anna/"
                                         << "geheim" << false;
        QTest::newRow("http, no password") << false << "http://127.0.0.1:9/anna/"
                                           << "" << false;
        QTest::newRow("standard folder") << true << "http://127.0.0.1:9/anna/"
                                         << "geheim" << false;
    }
    void passwordOverPlainHttpIsWarnedOf() {
        QFETCH(bool, standardFolder);
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(bool, warned);
        TDFOutlookChk* check = checkWindowOn({});
        QVERIFY(check);
        QVERIFY(!form->PanPasswortKlartext->isVisible());
        form->DBEdiFolderID->clear();
        QTest::keyClicks(form->DBEdiFolderID, address);
        QTest::keyClicks(form->EdiPasswort, password);
        // Set after typing, because ticking the box disables the address field and the keys would
        // no longer reach it.
        form->DBCBDefaultFolder->setChecked(standardFolder);
        QCOMPARE(form->PanPasswortKlartext->isVisible(), warned);
        if (!warned)
            return;
        QCOMPARE(form->LabPasswortKlartext->text(),
                 QString("Achtung: Über http:// wird das Passwort unverschlüsselt übertragen.\n"
                         "Verwenden Sie eine https://-Adresse."));
        keepPicture(form.get(), "TDFOutlookKfg-http");
        check->ButConnect->click();
        // The adapter being active right after the click shows that the connection was started
        // despite the warning; no answer from the address is needed.
        QVERIFY(check->adapter().Active());
        QVERIFY(check->OutlookMemoResult->toPlainText().contains(
            " Achtung: Über http:// wird das Passwort unverschlüsselt übertragen."));
        check->ButDisconnect->click();
        // Whatever boxes the broken-off attempt raised don't matter to this test.
        prompts.clear();
    }

    void checkWindowReadsCardDav() {
        if (!servers.hasCardDav())
            QSKIP("no Radicale service (QVN_CARDDAV_URL)");
        TDFOutlookChk* check = checkWindowOn({{"ConnectionName", "Wolke"},
                                              {"FolderID", servers.cardDavUrl},
                                              {"Username", servers.cardDavUser}});
        QVERIFY(check);
        // the password comes from the credential store through the form
        form->EdiPasswort->setText(servers.cardDavPassword);
        check->ButConnect->click();
        // the server answers while the window goes on
        QTRY_VERIFY_WITH_TIMEOUT(check->OutlookMemoResult->toPlainText().contains(" OnDataEnd"),
                                 20000);
        const QString log = check->OutlookMemoResult->toPlainText();
        // The service's address book must hold exactly one card, with "Dav" in one of its values
        // and fit to be copied, or this and the count below fail.
        QVERIFY2(log.contains(" SearchResult: 1") && log.contains("Value: Dav"), qPrintable(log));
        // The log is shown in the window, so the password must not turn up in it.
        QVERIFY(!log.contains(servers.cardDavPassword));
        check->ButUpdMod1->click();
        QCOMPARE(contactsOf("Wolke"), 1);
    }
};

// Supplies main with the application object that widgets need. The moc file below has to be
// included because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstOutlookForm)
#include "tst_outlookform.moc"
