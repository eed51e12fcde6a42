// The contacts dialog driven by its controls' names: opening for a journal row, search while
// typing, saving and closing, photo, the address-book commands.
#include "DataModuleFixture.h"
#include "KeepPicture.h"
#include "PhonebookData.h"
#include "ScriptedPrompter.h"

#include "callwindow/contacts/ContactImportWizard.h"
#include "callwindow/contacts/TDFKontakte.h"
#include "callwindow/grouped/GroupedRowsModel.h"
#include "data/DbConnection.h"
#include "data/TDMDbIsam.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace qvn;
using namespace qvn::test;

namespace {

// Presses the named button of the modal dialog that opens next.
void pressInNextModal(const char* button) {
    // The timer fires once an event loop runs, normally the one inside the modal dialog. As the
    // call that opens the dialog blocks, this helper has to be called before it. Only the pointer
    // is captured, so the name must live until then; the callers pass literals.
    QTimer::singleShot(0, [button] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // A name that no button has closes the dialog instead, so the blocked caller returns as
        // after a cancel. cancelledChoiceOpensNothing uses this with "none".
        if (auto* b = modal->findChild<QPushButton*>(QLatin1String(button)))
            b->click();
        else
            modal->close();
    });
}

// Types the text key by key, umlauts included.
void typeText(QWidget* field, const QString& text) {
    // Key code 0 with the character as the event's text needs no key mapping for letters such as
    // "ü". sendEvent delivers at once, so the field has handled one character before the next is
    // sent.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// Every contact name the list shows once the reads on the reader's thread have arrived, all
// groups read to their end.
QStringList listedNames(GroupedRowsModel& m) {
    // A timeout gives a list of one telling entry, so the caller's comparison fails with a
    // readable text instead of with half-read rows.
    if (!QTest::qWaitFor([&] { return !m.isReading(); }))
        return {"still reading"};
    QStringList names;
    for (int g = 0; g < m.groupCount(); ++g) {
        const QModelIndex group = m.groupIndex(g);
        for (int r = 0; r < m.rowCount(group); ++r)
            names << m.value(m.index(r, 0, group), "Name").toString();
    }
    // The sort compares character codes, so expected lists must be written in that order and say
    // nothing about the order in the grid. "MÜNCH" comes before "Müller" because Ü (U+00DC) is
    // below ü (U+00FC), and "_unter" comes after the names with a capital letter.
    names.sort();
    return names;
}

// Clicks the button the named action of the list's navigator shows, as the user does.
void clickNavigator(TDFKontakte& d, const char* action) {
    auto* bar = d.findChild<QToolBar*>("DBNavigatorKontakte");
    QWidget* button = bar->widgetForAction(bar->findChild<QAction*>(QLatin1String(action)));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the contact's row in the list.
void clickContact(TDFKontakte& d, const QString& name) {
    GroupedRowsModel& m = *d.listModel();
    QTRY_VERIFY(!m.isReading());
    QTreeView* grid = d.cxGridKontakteDBTableView1;
    for (int g = 0; g < m.groupCount(); ++g)
        for (int r = 0; r < m.rowCount(m.groupIndex(g)); ++r) {
            const QModelIndex row = m.index(r, 0, m.groupIndex(g));
            if (m.value(row, "Name").toString() != name)
                continue;
            grid->scrollTo(row);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(row).center());
            return;
        }
    QFAIL(qPrintable("no row " + name));
}

} // namespace

class TstContactsDialog : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    // The dialog is built on data->dm, so data is declared first: members are destroyed in reverse
    // order, and the dialog must go before its data module. cleanup keeps the same order.
    std::unique_ptr<DataModuleFixture> data;
    std::unique_ptr<TDFKontakte> dialog;
    // Shared by all tests of this object, unlike the database and the dialog, and removed together
    // with it.
    QTemporaryDir files;

    // Makes the dialog on the current data module and shows it, so tests add the contacts they
    // want listed before calling it. The reference is valid until cleanup or the next call, which
    // replaces the dialog.
    TDFKontakte& open() {
        dialog = std::make_unique<TDFKontakte>(data->dm);
        dialog->show();
        return *dialog;
    }
    // The condition goes into the SQL text as it stands, so text values need their own quotes and
    // only fixed test values belong here.
    int count(const QString& where) {
        return data->dm.Database().scalar("SELECT count(*) FROM Kontakte WHERE " + where).toInt();
    }

private Q_SLOTS:
    void init() {
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        // The prompter lives through all tests, so whatever a failed test left in it has to go
        // before the next one starts.
        prompter.clear();
    }
    void cleanup() {
        dialog.reset();
        data.reset();
        // Compared last, so messages raised while the dialog and the database go down count as
        // well. A test that expects messages has to call prompter.clear() after checking them, or
        // it fails here.
        QCOMPARE(prompter.texts(), QStringList());
    }

    void newContactForJournalNumber_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("field");
        QTest::newRow("mobile") << "0171234567"
                                << "Mobil";
        // Together the rows mark the border between the two fields: "01" alone still goes to
        // Arbeit, while "011", one digit longer, already goes to Mobil.
        QTest::newRow("01 alone") << "01"
                                  << "Arbeit";
        QTest::newRow("landline") << "0221 4711"
                                  << "Arbeit";
        QTest::newRow("three digits") << "011"
                                      << "Mobil";
    }
    void newContactForJournalNumber() {
        QFETCH(QString, number);
        QFETCH(QString, field);
        TDFKontakte& d = open();
        // Has to be queued first: openForJournalRow asks its question in a modal dialog and
        // returns only after a button was pressed.
        pressInNextModal("ButNeuerKontakt");
        // The key 0 stands for a journal row without a contact, which is why the dialog asks what
        // to do with the number.
        QVERIFY(d.openForJournalRow(number, 0));
        QCOMPARE(d.mode(), int(TDFKontakte::NewForNumber));
        QCOMPARE(d.currentContact().value(field).toString(), number);
        // The edit's object name is put together from the column name, for example "DBEdi" and
        // "Mobil" give DBEdiMobil. A renamed control would make findChild return null here.
        QCOMPARE(d.findChild<QLineEdit*>("DBEdi" + field)->text(), number);
        // saved once it has a name
        QTest::keyClicks(d.DBEdiName, "Neu");
        QVERIFY(d.postFromNavigator());
        QCOMPARE(count(field + " = '" + number + "' AND Name = 'Neu'"), 1);
    }

    void addToContactLeavesNumberOnClipboard() {
        TDFKontakte& d = open();
        pressInNextModal("ButZuKontakt");
        QVERIFY(d.openForJournalRow("0221 4711", 0));
        QCOMPARE(d.mode(), int(TDFKontakte::AddNumber));
        QCOMPARE(QApplication::clipboard()->text(), QString("0221 4711"));
        // isVisible is true only when the parents are shown too, so these checks depend on open()
        // having shown the dialog.
        QVERIFY(d.LabHinweisText->isVisible());
        QVERIFY(d.ImageInfo->isVisible());
    }

    void cancelledChoiceOpensNothing() {
        TDFKontakte& d = open();
        pressInNextModal("none");
        QVERIFY(!d.openForJournalRow("0221 4711", 0));
    }

    void journalRowWithContactKey() {
        const int id =
            addContact(data->dm, {{"Name", "Berg"}, {"Vorname", "Anna"}, {"Arbeit", "0221 1"}});
        TDFKontakte& d = open();
        QVERIFY(d.openForJournalRow("0221 1", id));
        QCOMPARE(d.DBEdiName->text(), QString("Berg"));
        QCOMPARE(d.listModel()->value(d.cxGridKontakteDBTableView1->currentIndex(), "ID").toInt(),
                 id);
        QVERIFY(d.openForJournalRow("0221 1", id + 100));
        QCOMPARE(prompter.texts(), QStringList{"Eintrag ist nicht mehr vorhanden!"});
        QCOMPARE(prompter.shown.first().caption, QString("Information"));
        QCOMPARE(prompter.shown.first().icon, Icon::Warning);
        prompter.clear();
    }

    // Names that begin with the text in any letter case, numbers that begin with it; quotes
    // and wildcards are characters.
    void searchWhileTyping_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        // The text has to stand at the beginning: "Amüsant" contains "mü" as well but must not be
        // listed, while "MÜNCH" is found in spite of its capital Ü.
        QTest::newRow("mü") << "mü" << QStringList{"MÜNCH", "Müller"};
        // "MÜNCH" has the number "030 0221", which contains the digits but does not begin with
        // them.
        QTest::newRow("number prefix") << "0221" << QStringList{"Müller"};
        QTest::newRow("quote") << "o'" << QStringList{"O'Neil"};
        // Taken as an SQL wildcard, "%" would match all six contacts instead of the one whose name
        // begins with it.
        QTest::newRow("percent") << "%" << QStringList{"%Prozent"};
        QTest::newRow("underscore") << "_" << QStringList{"_unter"};
        QTest::newRow("empty shows all")
            << "" << QStringList{"%Prozent", "Amüsant", "MÜNCH", "Müller", "O'Neil", "_unter"};
    }
    void searchWhileTyping() {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        for (const auto& [name, number] :
             {std::pair{"Müller", "0221 5"}, std::pair{"MÜNCH", "030 0221"},
              std::pair{"Amüsant", "089"}, std::pair{"O'Neil", "1"}, std::pair{"%Prozent", "2"},
              std::pair{"_unter", "3"}})
            addContact(data->dm, {{"Name", name}, {"Arbeit", number}});
        TDFKontakte& d = open();
        // For the empty case no key is sent at all, so the list is compared as it was first read.
        typeText(d.EdiSuchen, typed);
        QCOMPARE(listedNames(*d.listModel()), names);
        d.TBClearSearch->click();
        QCOMPARE(listedNames(*d.listModel()).size(), 6);
    }

    // Keys typed faster than the list is read: the list shows the newest text's contacts, never
    // a late answer for an older text.
    void newestTextWins() {
        addContact(data->dm, {{"Name", "Müller"}, {"Arbeit", "1"}});
        addContact(data->dm, {{"Name", "Schmidt"}, {"Arbeit", "2"}});
        TDFKontakte& d = open();
        typeText(d.EdiSuchen, "mü");
        // The field now holds "müx". No event loop runs before listedNames waits, so the older
        // searches can still be under way when the text is replaced by "s".
        typeText(d.EdiSuchen, "x");
        d.EdiSuchen->setText("s");
        QCOMPARE(listedNames(*d.listModel()), QStringList{"Schmidt"});
        QCOMPARE(d.EdiSuchen->text(), QString("s"));
    }

    // A text a thousand contacts match: the grid reads the windows it shows, not the rows in
    // between, also when it scrolls to the end or a typed name lies there.
    void manyMatchesReadOnlyTheWindowsShown() {
        {
            // One transaction for all the inserts spares a commit for each contact. It is
            // committed before the dialog opens, so the reader finds all the rows.
            DbTransaction writing(data->dm.Database());
            // Padding to four digits makes the order of names the order of numbers: Name0000 is
            // row 0 and Name0999 is row 999. Without it "Name10" would come before "Name2" and the
            // row checks below would not hold.
            for (int i = 0; i < 1000; ++i)
                addContact(data->dm, {{"Name", QString("Name%1").arg(i, 4, 10, QChar('0'))},
                                      {"Arbeit", "1"}});
            writing.commit();
        }
        TDFKontakte& d = open();
        GroupedRowsModel& m = *d.listModel();
        typeText(d.EdiSuchen, "na");
        // Both conditions are needed: the model may be idle while it still shows an older query,
        // or show the newest one while rows are on their way.
        QTRY_VERIFY(m.showsNewestQuery() && !m.isReading());
        const QModelIndex group = m.groupIndex(0);
        QCOMPARE(m.rowCount(group), 1000);
        // Column 1 of a group's own row carries its count. It must be the full 1000 although only
        // the first rows have been read.
        QCOMPARE(m.data(m.index(0, 1)).toString(), QString("Anzahl: 1000"));
        // Retried, since the row's text may arrive from the reader later than the row count.
        QTRY_COMPARE(m.data(m.index(0, 0, group)).toString(), QString("Name0000"));
        QCOMPARE(m.windowsInMemory(), 1);
        d.cxGridKontakteDBTableView1->scrollToBottom();
        QTRY_COMPARE(m.data(m.index(999, 0, group)).toString(), QString("Name0999"));
        // The window at the start and the one at the end are enough. Reading through to row 999
        // would leave more of them in memory.
        QVERIFY2(m.windowsInMemory() <= 2, qPrintable(QString::number(m.windowsInMemory())));
        d.cxGridKontakteDBTableView1->setFocus();
        typeText(d.cxGridKontakteDBTableView1, "name05");
        // Compared without waiting: the jump has to be complete when the last key event returns.
        // The first name beginning with "name05" is Name0500 in row 500, far from both windows
        // read so far, hence at most three of them below.
        QCOMPARE(d.DBEdiName->text(), QString("Name0500"));
        QVERIFY2(m.windowsInMemory() <= 3, qPrintable(QString::number(m.windowsInMemory())));
    }

    // Letters typed in the list move to the first contact whose name begins with them, in any
    // letter case, also beyond the rows read so far; a pause starts a new text, and a text no
    // name begins with leaves the contact shown.
    void incrementalSearchInTheList() {
        for (int i = 0; i < 250; ++i)
            addContact(data->dm,
                       {{"Name", QString("Name%1").arg(i, 3, 10, QChar('0'))}, {"Arbeit", "1"}});
        addContact(data->dm, {{"Name", "Müller"}, {"Arbeit", "2"}});
        TDFKontakte& d = open();
        QTreeView* grid = d.cxGridKontakteDBTableView1;
        // Matches Name240 to Name249 in spite of the capitals, and the first of them becomes
        // current. It lies near the end of the 250 rows, so the search cannot rely on the first
        // rows read.
        typeText(grid, "NAME24");
        QCOMPARE(d.DBEdiName->text(), QString("Name240"));
        // Follows without a pause, so it extends the text to "NAME249" instead of starting a new
        // search for "9".
        typeText(grid, "9");
        QCOMPARE(d.DBEdiName->text(), QString("Name249"));
        QCOMPARE(d.listModel()->value(grid->currentIndex(), "Name").toString(), QString("Name249"));
        // Waits longer than the interval within which keys belong together. Otherwise "mü" would
        // be added to "NAME249" and match nothing.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        typeText(grid, "mü");
        QCOMPARE(d.DBEdiName->text(), QString("Müller"));
        // The text is now "müx", which no name begins with, so Müller has to stay current.
        typeText(grid, "x");
        QCOMPARE(d.DBEdiName->text(), QString("Müller"));
    }

    // The list sorts in German order (an umlaut with its letter, "ß" as "ss", case ignored)
    // and the typed jump finds a name the way the list sorts it.
    void germanOrderAndTypedJump() {
        for (const char* name :
             {"Schmidt", "Özdemir", "otto", "Strauss", "Straßer", "Abel", "Ärger", "Zander"})
            addContact(data->dm, {{"Name", QString::fromUtf8(name)}, {"Arbeit", "1"}});
        TDFKontakte& d = open();
        GroupedRowsModel& m = *d.listModel();
        QTRY_VERIFY(!m.isReading());
        QStringList shown;
        for (int r = 0; r < m.rowCount(m.groupIndex(0)); ++r)
            shown << m.value(m.index(r, 0, m.groupIndex(0)), "Name").toString();
        QCOMPARE(shown, (QStringList{"Abel", "Ärger", "otto", "Özdemir", "Schmidt", "Straßer",
                                     "Strauss", "Zander"}));
        QTreeView* grid = d.cxGridKontakteDBTableView1;
        for (const auto& [typed, found] :
             {std::pair{"oz", "Özdemir"}, std::pair{"ar", "Ärger"}, std::pair{"strass", "Straßer"},
              std::pair{"O", "otto"}}) {
            QTest::qWait(QApplication::keyboardInputInterval() + 100);
            typeText(grid, typed);
            QCOMPARE(d.DBEdiName->text(), QString::fromUtf8(found));
        }
    }

    // The row found is counted from the rows before it, missing names and first names first.
    void typedJumpPastMissingValues() {
        for (const auto& [name, first] :
             {std::pair{"Ab", "y"}, std::pair{"Aa", "x"}, std::pair{"Ab", ""}, std::pair{"Aa", ""},
              std::pair{"Aa", "leer"}, std::pair{"Ohne", ""}})
            addContact(data->dm, {{"Name", name}, {"Vorname", first}, {"Arbeit", "1"}});
        // addContact leaves an empty value as NULL, as the Vorname check below shows, so a real
        // empty string has to be written by SQL. "leer" and "Ohne" only mark the rows to change.
        // The two Aa rows then differ as NULL and '', which the count of preceding rows must both
        // include.
        data->dm.Database().exec("UPDATE Kontakte SET Vorname = '' WHERE Vorname = 'leer'");
        data->dm.Database().exec("UPDATE Kontakte SET Name = NULL WHERE Name = 'Ohne'");
        TDFKontakte& d = open();
        QTreeView* grid = d.cxGridKontakteDBTableView1;
        typeText(grid, "ab");
        // no name, then Aa without first name, with an empty one and with "x"
        QCOMPARE(grid->currentIndex().row(), 4);
        QCOMPARE(d.listModel()->value(grid->currentIndex(), "Name").toString(), QString("Ab"));
        // Of the two Ab contacts the one without a first name sorts before "y", so it is the first
        // match.
        QVERIFY(d.listModel()->value(grid->currentIndex(), "Vorname").isNull());
        // the same in a list of the few contacts the search index names
        typeText(d.EdiSuchen, "ab");
        QTRY_VERIFY(d.listModel()->showsNewestQuery() && !d.listModel()->isReading());
        // Ends the text typed in the grid before; otherwise the next keys could make it "abab".
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        typeText(grid, "ab");
        // Only the two Ab contacts are left in the list, so the same contact that was in row 4 is
        // now in row 0.
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(d.DBEdiName->text(), QString("Ab"));
    }

    void groupedByOrigin() {
        addContact(data->dm, {{"Name", "Hand"}, {"Arbeit", "1"}});
        addContact(data->dm, {{"Name", "Kopie"}, {"Arbeit", "2"}, {"Datenursprung", "Outlook A"}});
        TDFKontakte& d = open();
        GroupedRowsModel& m = *d.listModel();
        QCOMPARE(m.groupCount(), 2);
        // A contact without an origin gets a group of its own that comes first; its caption ends
        // after the colon and the blank.
        QCOMPARE(m.data(m.groupIndex(0)).toString(), QString("Quelle : "));
        QCOMPARE(m.data(m.groupIndex(1)).toString(), QString("Quelle : Outlook A"));
        QCOMPARE(m.data(m.index(1, 1)).toString(), QString("Anzahl: 1"));
        // the rows arrive from the reader
        QTRY_VERIFY(!m.isReading());
        // Making a row of the second group current must load that contact into the edits, so the
        // position has to be resolved within its group and not over the whole list.
        d.cxGridKontakteDBTableView1->setCurrentIndex(m.index(0, 0, m.groupIndex(1)));
        QCOMPARE(d.DBEdiName->text(), QString("Kopie"));
        keepPicture(&d, "kontakte");
    }

    // Typed text reads the groups another way than the list read at once: both give the same
    // groups in the same order (no origin and an empty one together, upper before lower case),
    // each open.
    void groupsAlikeWhileTyping() {
        const QStringList origins{"Outlook B", "outlook a", "", "Outlook A", ""};
        addContact(data->dm, {{"Name", "Ohne"}, {"Arbeit", "0221 0"}});
        for (int i = 0; i < origins.size(); ++i)
            addContact(data->dm, {{"Name", QString("Name%1").arg(i)},
                                  {"Arbeit", QString("0221 %1").arg(i + 1)},
                                  {"Datenursprung", origins.at(i)}});
        // the dialog saves no empty origin, an import may
        data->dm.Database().exec("UPDATE Kontakte SET Datenursprung = '' WHERE Name = 'Name2'");
        TDFKontakte& d = open();
        GroupedRowsModel& m = *d.listModel();
        QTreeView* grid = d.cxGridKontakteDBTableView1;
        const auto groups = [&] {
            QStringList shown;
            for (int g = 0; g < m.groupCount(); ++g)
                shown << m.data(m.groupIndex(g)).toString() + " / " +
                             m.data(m.index(g, 1)).toString() +
                             (grid->isExpanded(m.groupIndex(g)) ? " offen" : " zu");
            return shown;
        };
        const QStringList expected{
            "Quelle :  / Anzahl: 3 offen", "Quelle : Outlook A / Anzahl: 1 offen",
            "Quelle : Outlook B / Anzahl: 1 offen", "Quelle : outlook a / Anzahl: 1 offen"};
        const QStringList names{"Name0", "Name1", "Name2", "Name3", "Name4", "Ohne"};
        QCOMPARE(groups(), expected);
        QCOMPARE(listedNames(m), names);
        typeText(d.EdiSuchen, "0221");
        QTRY_VERIFY(m.showsNewestQuery() && !m.isReading());
        QCOMPARE(groups(), expected);
        QCOMPARE(listedNames(m), names);
        // the joined group in the order of the names, whichever way each origin is stored
        const auto firstGroup = [&m] {
            QStringList shown;
            for (int r = 0; r < m.rowCount(m.groupIndex(0)); ++r)
                shown << m.value(m.index(r, 0, m.groupIndex(0)), "Name").toString();
            return shown;
        };
        QCOMPARE(firstGroup(), (QStringList{"Name2", "Name4", "Ohne"}));
        d.findChild<QAction*>("ActGruppenSchliessen")->trigger();
        QVERIFY(!grid->isExpanded(m.groupIndex(3)));
        d.findChild<QAction*>("ActGruppenOeffnen")->trigger();
        QCOMPARE(groups(), expected);
        // the joined group counted after its first rows takes the count of both halves
        {
            DbTransaction writing(data->dm.Database());
            for (int i = 0; i < 250; ++i)
                addContact(data->dm, {{"Name", QString("Leer%1").arg(i)}, {"Arbeit", "0221 9"}});
            data->dm.Database().exec(
                "UPDATE Kontakte SET Datenursprung = '' WHERE Name LIKE 'Leer%'");
            writing.commit();
        }
        d.EdiSuchen->setText("022");
        QTRY_VERIFY(m.showsNewestQuery() && !m.isReading());
        QCOMPARE(m.groupCount(), 4);
        QCOMPARE(m.data(m.index(0, 1)).toString(), QString("Anzahl: 253"));
        QCOMPARE(m.rowCount(m.groupIndex(0)), 253);
        QCOMPARE(m.value(m.index(252, 0, m.groupIndex(0)), "Name").toString(), QString("Ohne"));
    }

    void closeAsksAboutChanges() {
        TDFKontakte& d = open();
        d.insertContact({});
        QTest::keyClicks(d.DBEdiArbeit, "0221 9");
        prompter.answerNext(QVariant::fromValue(Answer::Cancel));
        d.BtnClose->click();
        QVERIFY(d.isVisible());
        QCOMPARE(d.DBEdiArbeit->text(), QString("0221 9"));
        // Yes without a name: the check says so and the dialog stays
        prompter.answerNext(QVariant::fromValue(Answer::Yes));
        d.BtnClose->click();
        QVERIFY(d.isVisible());
        QCOMPARE(prompter.texts(), (QStringList{"Möchten Sie die Änderung(en) speichern?",
                                                "Möchten Sie die Änderung(en) speichern?",
                                                "Bitte noch Eintrag <Name> oder <Vorname> "
                                                "definieren."}));
        QCOMPARE(prompter.shown.last().icon, Icon::Warning);
        prompter.clear();
        QTest::keyClicks(d.DBEdiVorname, "Ina");
        prompter.answerNext(QVariant::fromValue(Answer::Yes));
        d.BtnClose->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(count("Vorname = 'Ina' AND Arbeit = '0221 9'"), 1);
        prompter.clear();
    }

    void closeWithoutSavingDiscards() {
        const int id = addContact(data->dm, {{"Name", "Alt"}, {"Arbeit", "1"}});
        TDFKontakte& d = open();
        // The contact is found by its key alone; the number may stay empty.
        QVERIFY(d.openForJournalRow({}, id));
        d.DBEdiName->setText("Neu");
        prompter.answerNext(QVariant::fromValue(Answer::No));
        d.BtnClose->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(count("Name = 'Alt'"), 1);
        prompter.clear();
    }

    // Moving to another contact saves the one edited.
    void movingSavesTheChange() {
        const int first = addContact(data->dm, {{"Name", "Anton"}, {"Arbeit", "1"}});
        addContact(data->dm, {{"Name", "Berta"}, {"Arbeit", "2"}});
        TDFKontakte& d = open();
        QVERIFY(d.openForJournalRow({}, first));
        d.DBEdiMobil->setText("0171 5");
        GroupedRowsModel& m = *d.listModel();
        // Berta is row 1 of the only group. Changing the current row has to store Anton's edit
        // first and without a question: no answer is queued, and cleanup would find the message.
        d.cxGridKontakteDBTableView1->setCurrentIndex(m.index(1, 0, m.groupIndex(0)));
        QCOMPARE(d.DBEdiName->text(), QString("Berta"));
        // MobilK was never typed: saving has to fill this column along with the number.
        QCOMPARE(count("Name = 'Anton' AND Mobil = '0171 5' AND MobilK IS NOT NULL"), 1);
    }

    // "+" with a contact selected starts an empty contact of its own, again and again; the
    // selected contact keeps its values.
    void insertWithASelectedContactMakesANewOne() {
        addContact(data->dm, {{"Name", "Müller"}, {"Vorname", "Ute"}, {"Arbeit", "0221 1"}});
        TDFKontakte& d = open();
        for (const QString name : {"Schmidt", "Klein"}) {
            clickContact(d, "Müller");
            QCOMPARE(d.DBEdiName->text(), QString("Müller"));
            clickNavigator(d, "NavInsert");
            for (QLineEdit* field : {d.DBEdiName, d.DBEdiVorname, d.DBEdiArbeit})
                QCOMPARE(field->text(), QString());
            QTest::keyClicks(d.DBEdiName, name);
            QTest::keyClicks(d.DBEdiArbeit, "030 2");
            clickNavigator(d, "NavPost");
        }
        QCOMPARE(count("Name = 'Müller' AND Vorname = 'Ute' AND Arbeit = '0221 1'"), 1);
        QCOMPARE(count("Name IN ('Schmidt', 'Klein') AND Arbeit = '030 2'"), 2);
        QCOMPARE(count("1"), 3);
    }

    // A search that leaves the shown contact out of the list leaves the editor empty; a change
    // being typed is saved first, as moving to another contact saves it.
    void searchHidingTheShownContactEmptiesTheEditor() {
        addContact(data->dm, {{"Name", "Müller"}, {"Arbeit", "0221 1"}});
        addContact(data->dm, {{"Name", "Schmidt"}, {"Arbeit", "030 2"}});
        TDFKontakte& d = open();
        clickContact(d, "Müller");
        QTest::keyClicks(d.DBEdiMobil, "0171");
        typeText(d.EdiSuchen, "030");
        QCOMPARE(listedNames(*d.listModel()), QStringList{"Schmidt"});
        QTRY_COMPARE(d.DBEdiName->text(), QString());
        QCOMPARE(d.DBEdiArbeit->text(), QString());
        QVERIFY(!d.isEditing());
        QCOMPARE(count("Name = 'Müller' AND Mobil = '0171'"), 1);
        // the listed contact stays when the search still holds it
        clickContact(d, "Schmidt");
        typeText(d.EdiSuchen, " 2");
        QCOMPARE(listedNames(*d.listModel()), QStringList{"Schmidt"});
        QCOMPARE(d.DBEdiName->text(), QString("Schmidt"));
    }

    void outlookCommands() {
        FakeConnectors outside(data->dm.Database());
        InstalledConnectors installed(&outside);
        const int hand = addContact(data->dm, {{"Name", "Hand"}, {"Arbeit", "1"}});
        const int copied = addContact(
            data->dm,
            {{"Name", "Kopie"}, {"Arbeit", "2"}, {"UID", "00AB"}, {"Datenursprung", "P"}});
        TDFKontakte& d = open();
        QVERIFY(d.openForJournalRow({}, hand));
        QVERIFY(d.TBShowInOutlook->isEnabled());
        d.TBShowInOutlook->click();
        QCOMPARE(prompter.shown.value(0).caption, QString("UID fehlt"));
        QCOMPARE(prompter.texts(), QStringList{"Kontakt kann nicht in Outlook geöffnet werden!"});
        prompter.clear();
        QVERIFY(d.openForJournalRow({}, copied));
        d.ActShowInOutlook->trigger();
        QCOMPARE(outside.opened, QStringList{"00AB"});

        d.TBKontakteRefresh->click();
        outside.importFailures = {{"Wolke", "Zeitüberschreitung"},
                                  {"Haus", "Create Memory-Table fehlgeschlagen"}};
        d.TBKontakteRefresh->click();
        QCOMPARE(outside.imports, 2);
        // each failed profile is named in an error box, its reason on the next line
        QCOMPARE(prompter.texts(),
                 (QStringList{"Import aus Outlook abgeschlossen.", "Wolke\r\nZeitüberschreitung",
                              "Haus\r\nCreate Memory-Table fehlgeschlagen",
                              "Mindestens ein Import-Profil aus Outlook\r\nkonnte nicht "
                              "erfolgreich ausgeführt werden."}));
        QCOMPARE(prompter.shown.at(1).caption, QString("Fehler"));
        QCOMPARE(prompter.shown.at(3).caption, QString("Information"));
        prompter.clear();
    }

    // Without a contact there is nothing to add a picture to: said, and no file is asked for.
    void photoWithoutContactIsRefused() {
        TDFKontakte& d = open();
        d.LoadImage->trigger();
        QCOMPARE(prompter.texts(), QStringList{"Kein Kontakt gewählt: bitte zuerst einen Kontakt "
                                               "wählen oder neu anlegen."});
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown.first().caption, QString("Warnung"));
        prompter.clear();
    }

    void photoLoadClearAndStretch() {
        const int id = addContact(data->dm, {{"Name", "Foto"}, {"Arbeit", "1"}});
        TDFKontakte& d = open();
        QVERIFY(d.openForJournalRow({}, id));
        // This file is never created, so loading has to fail and be reported as an error instead
        // of changing the photo.
        prompter.answerNext(files.filePath("fehlt.png"));
        d.LoadImage->trigger();
        QCOMPARE(prompter.exceptions(), QStringList{"Datei konnte nicht geladen werden."});
        prompter.clear();
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(files.filePath("bild.png")));
        prompter.answerNext(files.filePath("bild.png"));
        d.LoadImage->trigger();
        QVERIFY(!d.DBImageKontakt->pixmap().isNull());
        // Loading puts the picture only into the contact being edited; the row gets it with this
        // post. Clearing further down needs a post as well.
        QVERIFY(d.postFromNavigator());
        QCOMPARE(count("Foto IS NOT NULL"), 1);
        d.StrechImage->trigger();
        // The action's text names what the next trigger does, so it has to change together with
        // the checked state.
        QCOMPARE(d.StrechImage->text(), QString("Bildgröße anpassen verwerfen"));
        QVERIFY(d.StrechImage->isChecked());
        d.StrechImage->trigger();
        QCOMPARE(d.StrechImage->text(), QString("Bildgröße anpassen"));
        d.ClearImage->trigger();
        QVERIFY(d.postFromNavigator());
        QCOMPARE(count("Foto IS NOT NULL"), 0);
        prompter.clear(); // the file pickers
    }

    // The pickers start in the folder of the file chosen last, never in the journal's folder
    // (listing it would read the journal's files), else in the home folder; the import's
    // "Durchsuchen ..." follows the same folder.
    void pickersStartInTheLastChosenFolderNeverTheJournals() {
        const int id = addContact(data->dm, {{"Name", "Foto"}, {"Arbeit", "1"}});
        TDFKontakte& d = open();
        QVERIFY(d.openForJournalRow({}, id));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(files.filePath("bild.png")));
        const QString inJournalFolder = data->dataDir() + "/bild.png";
        QVERIFY(picture.save(inJournalFolder));
        const auto startOfNextPicker = [&](const QVariant& answer) {
            prompter.answerNext(answer);
            d.LoadImage->trigger();
            return prompter.shown.last().text;
        };
        startOfNextPicker(files.filePath("bild.png"));
        QCOMPARE(startOfNextPicker(inJournalFolder), files.path());
        QCOMPARE(startOfNextPicker(QVariant()), QDir::homePath());
        ContactImportWizard wizard(data->dm.Database());
        wizard.findChild<QPushButton*>("ButDatei")->click();
        QCOMPARE(prompter.shown.last().text, QDir::homePath());
        d.cancelEdit();
        prompter.clear();
    }

    void translateButtonFillsKeys() {
        // Inserted past addContact, so ArbeitK is still empty; the button has to find such rows
        // and fill it.
        data->dm.Database().exec("INSERT INTO Kontakte (Name, Arbeit) VALUES ('Roh', '0221 77')");
        TDFKontakte& d = open();
        d.ButTranslateNbrs->click();
        QCOMPARE(count("Name = 'Roh' AND ArbeitK IS NOT NULL"), 1);
    }
};

// Supplies main() with the application object that widgets need. As the class is declared in a
// .cpp file, the moc output has to be included after it.
QTEST_MAIN(TstContactsDialog)
#include "tst_contactsdialog.moc"
