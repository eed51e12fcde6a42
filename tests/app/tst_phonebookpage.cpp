/*
 * Drives the phonebook settings page and its three connection forms through clicks and key
 * strokes, then checks the result in the tables, the grid models, the stored passwords and the
 * recorded message boxes. Each test starts from a new data store and a new page attached to it.
 * Tests mostly insert connection rows first and show the page afterwards, because showing it gives
 * the grids their models. The tables QVNLdap, QVNOutlook and QVNDbs each pair with a grid, named
 * like the table with TS for QVN, and a settings form that is absent until its tab is entered.
 */
#include "DataModuleFixture.h"
#include "KeepPicture.h"
#include "MemorySecrets.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"
#include "app/settings/PagePhonebook.h"
#include "phonebooks/extdb/TDFDbsKfg.h"
#include "phonebooks/forms/ConnectionForm.h"
#include "phonebooks/forms/ConnectionGrid.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/ldap/TDFLdapChk.h"
#include "phonebooks/ldap/TDFLdapKfg.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

// The settings window's "Phonebook" page and the LDAP settings form, driven as a user does.
class TstPhonebookPage : public QObject {
    Q_OBJECT

    std::unique_ptr<DataModuleFixture> fixture;
    // Attached to the fixture's data store and to the secrets, so it has to go before either of
    // them; init() and cleanup() both reset it for that reason.
    std::unique_ptr<PagePhonebook> page;
    // Passwords by key, built from table, row ID and column, as in "QVNLdap/1/Passwort". It
    // outlives the single test, so init() empties it.
    MemorySecrets secrets;
    // Answers the message boxes in place of a user and records them. An answer must be queued
    // before the click that opens the box, since click() returns only after the box was dealt
    // with.
    ScriptedPrompter prompts;
    PhonebookServers servers = PhonebookServers::fromEnvironment();

private Q_SLOTS:
    // In the program's order: the page is attached before the data store's log-in opens the
    // databases.
    void init() {
        // The old page still refers to the old data store, which the next line destroys.
        page.reset();
        fixture = std::make_unique<DataModuleFixture>();
        page = std::make_unique<PagePhonebook>();
        page->attach(fixture->dm, &secrets);
        QVERIFY(fixture->open());
        // Cleared after the databases are open, so a test that expects no box looks only at its
        // own actions.
        prompts.clear();
        secrets.stored.clear();
    }

    // Opens the settings form of the page's current tab.
    ConnectionForm* openForm() {
        page->showProperties();
        QWidget* current = page->PCPhonebook->currentWidget();
        // The casts give the branches one common pointer type, as each getter returns its own form
        // class. A tab that is neither LDAP nor Outlook counts as the database tab.
        return current == page->GridLdap      ? static_cast<ConnectionForm*>(page->ldapForm())
               : current == page->GridOutlook ? static_cast<ConnectionForm*>(page->outlookForm())
                                              : page->dbsForm();
    }

    // The fixture stays until the next init(), so the page is destroyed while its data store still
    // exists.
    void cleanup() { page.reset(); }

    void deletingAProfileAsksAndTakesItsContacts_data() {
        QTest::addColumn<bool>("inForm");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("profilesLeft");
        QTest::addColumn<int>("contactsLeft");
        // Two contacts exist at the start, one from the profile and one entered by hand. Yes
        // removes the first and leaves 1, no leaves both.
        QTest::newRow("grid, yes") << false << Answer::Yes << 0 << 1;
        QTest::newRow("grid, no") << false << Answer::No << 1 << 2;
        QTest::newRow("form's \"-\", yes") << true << Answer::Yes << 0 << 1;
        QTest::newRow("form's \"-\", no") << true << Answer::No << 1 << 2;
    }
    // Deletes the only profile, either from the grid or from inside its form, and expects the same
    // question and the same outcome on both ways.
    void deletingAProfileAsksAndTakesItsContacts() {
        QFETCH(bool, inForm);
        QFETCH(Answer, answer);
        insertConnection(fixture->dm.DatabasePD(), "QVNOutlook", {{"ConnectionName", "Buch"}});
        // Datenursprung ties a contact to its profile by the connection name: 'Buch' equals the
        // name inserted above, 'Manuell' belongs to no profile.
        fixture->dm.Database().exec(
            "INSERT INTO Kontakte (Name, Arbeit, Datenursprung) VALUES ('Aus Buch', '1', "
            "'Buch'), ('Von Hand', '2', 'Manuell')");
        page->show();
        page->PCPhonebook->setCurrentWidget(page->GridOutlook);
        page->GridOutlook->Grid->setCurrentIndex(page->GridOutlook->model()->index(0, 2));
        prompts.answerNext(QVariant::fromValue(answer));
        if (inForm)
            openForm()->findChild<QToolButton*>("NavDelete")->click();
        else
            page->GridOutlook->NavDelete->click();
        // Comparing the whole list also proves that the question came exactly once, whatever the
        // answer was.
        QCOMPARE(prompts.texts(),
                 QStringList{"Hiermit werden auch die zu diesem Profil gehörenden Kontakte "
                             "gelöscht!\nMöchten Sie dennoch fortfahren?"});
        QTEST(fixture->dm.DatabasePD().scalar("SELECT count(*) FROM QVNOutlook").toInt(),
              "profilesLeft");
        QTEST(fixture->dm.Database().scalar("SELECT count(*) FROM Kontakte").toInt(),
              "contactsLeft");
    }

    // The data store re-opens its databases (a new data folder): the grids read the new ones.
    void gridsCloseWithThePageAndReopen() {
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Verzeichnis"}});
        page->show();
        QCOMPARE(page->GridLdap->model()->rowCount(), 1);
        page->hide();
        // Hiding the page drops the models, so a model pointer taken earlier must not be used
        // after this point.
        QVERIFY(!page->GridLdap->model());
        QVERIFY(fixture->open());
        page->show();
        QCOMPARE(page->GridLdap->model()->rowCount(), 1);
        // The column set-up belongs to the view of a model, so it has to be applied again to the
        // new model; otherwise the names would be there but not visible.
        QVERIFY(!page->GridLdap->Grid->isColumnHidden(
            page->GridLdap->model()->fieldIndex("ConnectionName")));
        QVERIFY(prompts.shown.isEmpty());
    }

    // The typed name is still in the open cell editor when the page is hidden. No Enter key is
    // sent, so hiding has to commit the editor and save the row before the model goes.
    void nameTypedIntoANewGridRowSurvivesLeavingThePage() {
        page->show();
        page->GridLdap->NavAppend->click();
        auto* editor = page->GridLdap->Grid->findChild<QLineEdit*>();
        QVERIFY(editor && editor->isVisible());
        QTest::keyClicks(editor, "Neu");
        page->hide();
        // Read from the database and not through the grid, whose model is gone by now.
        QCOMPARE(fixture->dm.DatabasePD().scalar("SELECT ConnectionName FROM QVNLdap").toString(),
                 QString("Neu"));
    }

    // A form left open (hidden) while the data store re-opens its databases reads the new ones.
    void formShownAgainAfterTheDatabasesReopenedReadsThem() {
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Verzeichnis"}});
        page->show();
        ConnectionForm* form = openForm();
        form->hide();
        QVERIFY(fixture->open());
        // The same form object is reused, so the name checked below can only be right if the form
        // read its rows again after the re-opening.
        QCOMPARE(openForm(), form);
        QVERIFY2(prompts.shown.isEmpty(), qPrintable(prompts.texts().join('\n')));
        QCOMPARE(form->DBEdiConnection->text(), QString("Verzeichnis"));
    }

    void deletingAConnectionOnTheGridTakesItsPasswords() {
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Erste"}});
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Zweite"}});
        // The rows of a new table get the IDs 1 and 2 in the order of insertion. Three secrets
        // belong to "Erste" and one to "Zweite"; only the last may survive.
        secrets.stored = {{"QVNLdap/1/Passwort", "a"},
                          {"QVNLdap/1/FwPasswort", "b"},
                          {"QVNLdap/1/SSLCertStorePassword", "c"},
                          {"QVNLdap/2/Passwort", "bleibt"}};
        page->show();
        page->GridLdap->Grid->setCurrentIndex(page->GridLdap->model()->index(0, 2));
        prompts.answerNext(QVariant::fromValue(Answer::Yes));
        page->GridLdap->NavDelete->click();
        QCOMPARE(fixture->dm.DatabasePD().scalar("SELECT count(*) FROM QVNLdap").toInt(), 1);
        QCOMPARE(secrets.stored, (QHash<QString, QString>{{"QVNLdap/2/Passwort", "bleibt"}}));
    }

    void newRowOfAFormClosedUnsavedLeavesNothing_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("LDAP") << "QVNLdap";
        QTest::newRow("address book") << "QVNOutlook";
        QTest::newRow("database") << "QVNDbs";
    }
    // Inserts a second row in the form and closes the form without OK. The row must vanish from
    // the table and from the grid on the page alike.
    void newRowOfAFormClosedUnsavedLeavesNothing() {
        QFETCH(QString, table);
        insertConnection(fixture->dm.DatabasePD(), table, {{"ConnectionName", "Erste"}});
        page->show();
        // The grid's object name follows from the table: QVNLdap becomes TSLdap.
        page->PCPhonebook->setCurrentWidget(
            page->findChild<ConnectionGrid*>(QString(table).replace("QVN", "TS")));
        ConnectionForm* form = openForm();
        form->findChild<QToolButton*>("NavInsert")->click();
        // The new row already counts in the form's own rows although it was never saved, which
        // makes the 1 expected below meaningful.
        QCOMPARE(form->rows().count(), 2);
        form->close(); // the title bar's close button
        QCOMPARE(fixture->dm.DatabasePD().scalar("SELECT count(*) FROM " + table).toInt(), 1);
        QCOMPARE(page->findChild<ConnectionGrid*>(QString(table).replace("QVN", "TS"))
                     ->model()
                     ->rowCount(),
                 1);
    }

    void ldapFormKeepsPasswordsOutOfTheTable() {
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Verzeichnis"}});
        page->show();
        page->GridLdap->Grid->setCurrentIndex(page->GridLdap->model()->index(0, 0));
        page->showProperties();
        TDFLdapKfg* form = page->ldapForm();
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->DBEdiConnection->text(), QString("Verzeichnis"));
        form->DBCBAuthMechanism->setCurrentText("amSimple");
        QTest::keyClicks(form->EdiPasswort, "geheim");
        form->ButOK->click();
        // The column still exists in the table but has to stay empty; the password goes to the
        // secrets under the table, the row's ID and the column name.
        QVERIFY(
            fixture->dm.DatabasePD().scalar("SELECT Passwort FROM QVNLdap").toString().isEmpty());
        QCOMPARE(secrets.stored.value("QVNLdap/1/Passwort"), QString("geheim"));
        QCOMPARE(fixture->dm.DatabasePD().scalar("SELECT AuthMechanism FROM QVNLdap").toString(),
                 QString("amSimple"));
    }

    void propertiesOpenTheFormOfEachKind_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        QTest::newRow("LDAP") << "QVNLdap"
                              << "LDAP Properties";
        QTest::newRow("address book") << "QVNOutlook"
                                      << "Outlook Properties [Kontakte]";
        QTest::newRow("database") << "QVNDbs"
                                  << "DBS Properties";
    }
    void propertiesOpenTheFormOfEachKind() {
        QFETCH(QString, table);
        insertConnection(fixture->dm.DatabasePD(), table, {{"ConnectionName", "Erste"}});
        insertConnection(fixture->dm.DatabasePD(), table, {{"ConnectionName", "Zweite"}});
        page->show();
        auto* grid = page->findChild<ConnectionGrid*>(QString(table).replace("QVN", "TS"));
        QVERIFY(grid);
        page->PCPhonebook->setCurrentWidget(grid);
        // The first action of the grid's view is the one that opens the properties, so the order
        // of the actions matters to this test.
        const QList<QAction*> actions = grid->Grid->actions();
        QVERIFY(!actions.isEmpty() && actions.first()->isEnabled());
        // Row 1 is the second connection. A form that always opened on the first row would show
        // "Erste" and fail below.
        grid->Grid->setCurrentIndex(grid->model()->index(1, 0));
        actions.first()->trigger();
        ConnectionForm* form = table == "QVNLdap" ? page->ldapForm()
                               : table == "QVNOutlook"
                                   ? static_cast<ConnectionForm*>(page->outlookForm())
                                   : page->dbsForm();
        QVERIFY(form && form->isVisible());
        QTEST(form->windowTitle(), "caption");
        QCOMPARE(form->DBEdiConnection->text(), QString("Zweite"));
        form->close();
    }

    // The table a lower tab lists, and the settings form that belongs to it.
    ConnectionGrid* gridOf(const QString& table) {
        return page->findChild<ConnectionGrid*>(QString(table).replace("QVN", "TS"));
    }
    // Returns the form without opening it, and null while the tab was never entered. QtTest runs
    // only slots that return void and take no arguments, so helpers like this one may stand among
    // the tests.
    ConnectionForm* formOf(const QString& table) {
        return table == "QVNLdap"      ? static_cast<ConnectionForm*>(page->ldapForm())
               : table == "QVNOutlook" ? static_cast<ConnectionForm*>(page->outlookForm())
                                       : page->dbsForm();
    }

    // Shared by the two tests below through their own _data slots. QtTest does not run a slot
    // ending in _data as a test, so this one is merely a function. Each test fetches just the
    // columns it needs.
    void lowerTabs_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("doubleClickOpens");
        QTest::addColumn<QString>("typedInto"); // an edit of the form bound to the row
        QTest::newRow("LDAP") << "QVNLdap" << true << "DBEdiConnection";
        QTest::newRow("address book") << "QVNOutlook" << false << "EdiUsername";
        QTest::newRow("database") << "QVNDbs" << true << "DBEdiConnection";
    }

    // Entering the page or a lower tab makes that tab's form, hidden, with its rows read; coming
    // back to the tab keeps what was typed into the form.
    void enteringALowerTabPreparesItsFormHidden_data() { lowerTabs_data(); }
    void enteringALowerTabPreparesItsFormHidden() {
        QFETCH(QString, table);
        insertConnection(fixture->dm.DatabasePD(), table, {{"ConnectionName", "Erste"}});
        // The tab is chosen before the page is shown, so showing the page enters this tab alone
        // and the other form can be expected to be missing.
        page->PCPhonebook->setCurrentWidget(gridOf(table));
        page->show();
        ConnectionForm* form = formOf(table);
        QVERIFY(form);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->rows().count(), 1);
        QCOMPARE(form->DBEdiConnection->text(), QString("Erste"));
        // Any second tab will do: the LDAP row uses the database tab, the other two use the LDAP
        // tab.
        const QString other = table == "QVNLdap" ? "QVNDbs" : "QVNLdap";
        QVERIFY(!formOf(other));
        page->PCPhonebook->setCurrentWidget(gridOf(other));
        QVERIFY(formOf(other) && !formOf(other)->isVisible());

        page->PCPhonebook->setCurrentWidget(gridOf(table));
        page->showProperties();
        QFETCH(QString, typedInto);
        auto* edit = form->findChild<QLineEdit*>(typedInto);
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, "getippt");
        // Leaving and re-entering the tab must not read the rows again, as that would overwrite
        // the text not yet saved. It must not ask about saving either.
        page->PCPhonebook->setCurrentWidget(gridOf(other));
        page->PCPhonebook->setCurrentWidget(gridOf(table));
        QCOMPARE(edit->text(), QString("getippt"));
        QVERIFY(prompts.shown.isEmpty());
        form->close();
    }

    void doubleClickOpensTheFormOnLdapAndDatabaseGridsOnly_data() { lowerTabs_data(); }
    void doubleClickOpensTheFormOnLdapAndDatabaseGridsOnly() {
        QFETCH(QString, table);
        insertConnection(fixture->dm.DatabasePD(), table, {{"ConnectionName", "Erste"}});
        page->show();
        ConnectionGrid* grid = gridOf(table);
        page->PCPhonebook->setCurrentWidget(grid);
        const QModelIndex id = grid->model()->index(0, grid->model()->fieldIndex("ID"));
        // visualRect() is in the coordinates of the viewport, so the mouse events below go to the
        // viewport and not to the table view itself.
        const QPoint at = grid->Grid->visualRect(id).center();
        QTest::mouseClick(grid->Grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->Grid->viewport(), Qt::LeftButton, {}, at);
        ConnectionForm* form = formOf(table);
        // A missing form and a hidden one both count as not opened. The address book's form does
        // exist here, since entering its tab prepared it.
        QTEST(form && form->isVisible(), "doubleClickOpens");
        if (form)
            form->close();
    }

    // The database grid's "Typ" is picked from the one type; the form shows what was picked.
    void databaseTypeIsPickedFromItsOneChoice() {
        insertConnection(fixture->dm.DatabasePD(), "QVNDbs",
                         {{"ConnectionName", "Erste"}, {"Typ", ""}});
        page->show();
        page->PCPhonebook->setCurrentWidget(page->GridDbs);
        QSqlTableModel* rows = page->GridDbs->model();
        const QModelIndex type = rows->index(0, rows->fieldIndex("Typ"));
        page->GridDbs->Grid->setCurrentIndex(type);
        page->GridDbs->Grid->edit(type);
        // An item view makes its cell editors children of its viewport, which is where the combo
        // box is found.
        auto* box = page->GridDbs->Grid->viewport()->findChild<QComboBox*>();
        QVERIFY(box);
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->itemText(0), QString("DbIsam"));
        // Moving to another cell closes the editor and commits the choice, as a user would do by
        // clicking elsewhere.
        page->GridDbs->Grid->setCurrentIndex(rows->index(0, rows->fieldIndex("ID")));
        // Two spellings are in play: the table stores "DBIsam", while the list and the grid's
        // delegate show "DbIsam". The form shows the stored spelling.
        QCOMPARE(fixture->dm.DatabasePD().scalar("SELECT Typ FROM QVNDbs").toString(),
                 QString("DBIsam"));
        QCOMPARE(static_cast<QStyledItemDelegate*>(page->GridDbs->Grid->itemDelegateForIndex(type))
                     ->displayText(type.data(), QLocale()),
                 QString("DbIsam"));
        page->showProperties();
        QCOMPARE(page->dbsForm()->DBCBTyp->currentText(), QString("DBIsam"));
        page->dbsForm()->close();
    }

    void ldapNetworkButtonAsksForTheNetworkWindow() {
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", {{"ConnectionName", "Verzeichnis"}});
        page->show();
        page->showProperties();
        // The form's button is clicked but the signal is awaited from the page, which has to pass
        // the request on exactly once.
        QSignalSpy asked(page.get(), &PagePhonebook::networkWindowRequested);
        QCOMPARE(page->ldapForm()->SBNetzwerk->toolTip(),
                 QString("Zeige Einstellungen zu Netzwerkadapter"));
        page->ldapForm()->SBNetzwerk->click();
        QCOMPARE(asked.size(), 1);
    }

    void checkWindowSearchesTheCurrentConnection() {
        if (!servers.hasLdap())
            QSKIP("no slapd service (QVN_LDAP_PORT)");
        insertConnection(fixture->dm.DatabasePD(), "QVNLdap", servers.ldapConnection("Firma"));
        page->show();
        page->GridLdap->Grid->setCurrentIndex(page->GridLdap->model()->index(0, 0));
        page->showProperties();
        TDFLdapKfg* form = page->ldapForm();
        keepPicture(form, "TDFLdapKfg");
        form->ButPruefen->click();
        TDFLdapChk* check = form->checkWindow();
        QVERIFY(check && check->isVisible());
        // The search button asks for the text to look for. "Berg" is answered here, and the
        // directory holds one entry for it.
        prompts.answerNext(QString("Berg"));
        check->ButSuchen->click();
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown.first().caption, QString("LDAP Suche"));
        const QString log = check->LdapMemoResult->toPlainText();
        QVERIFY2(log.contains(" Gefundene Einträge: 1"), qPrintable(log));
        keepPicture(check, "TDFLdapChk");
        keepPicture(page.get(), "PagePhonebook");
        // Closing the settings form has to take the check window along.
        form->close();
        QVERIFY(!check || !check->isVisible());
    }
};

// Provides the QApplication that the widgets need.
QTEST_MAIN(TstPhonebookPage)
#include "tst_phonebookpage.moc"
