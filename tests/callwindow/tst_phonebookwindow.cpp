// The call window's contacts, phonebook search and speed-dial entries, with a real data module
// and outside phonebooks faked behind their seam.
#include "ChildNamed.h"
#include "DataModuleFixture.h"
#include "HostileDirectory.h"
#include "KeepPicture.h"
#include "PhonebookData.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageUserSettings.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/contacts/TDFKonNewEdi.h"
#include "callwindow/contacts/TDFKontakte.h"
#include "callwindow/grouped/GroupedRowsModel.h"
#include "callwindow/phonebook/PhonebookPage.h"
#include "callwindow/speeddial/TDFZielKfg.h"
#include "callwindow/speeddial/TDFZielUse.h"
#include "data/SpeedDialTable.h"
#include "phonebooks/OutsidePhonebooks.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs `act` on the first modal dialog of type T that opens (polled, so nested dialogs can be
// answered one after the other).
template <class T> void onModal(std::function<void(T*)> act) {
    // The timer lives on the heap because onModal() returns before the dialog exists. It keeps
    // polling until a T is the active modal widget and then deletes itself.
    auto* poll = new QTimer;
    poll->setInterval(10);
    // Both captures are by value, since the lambda outlives this call. An `act` that captures
    // locals of a test by reference needs its dialog to open while that test is still running.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs: whatever `act` does may turn the event loop again, and a
            // timer still running would then answer the same dialog twice. deleteLater() is used
            // because the timer is still emitting its own signal here.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

// One string per group, made of the group row's own text and the text in its column 1, such as
// "Quelle : Kontakte / Anzahl: 1". The list keeps the model's group order, so a comparison checks
// the order as well.
QStringList groupCaptions(GroupedRowsModel& m) {
    QStringList out;
    for (int g = 0; g < m.groupCount(); ++g)
        out << m.data(m.groupIndex(g)).toString() + " / " + m.data(m.index(g, 1)).toString();
    return out;
}

} // namespace

// init() builds a new database, main form and call window for each test. The member order matters
// for destruction: the window goes before the form, and the form before the data and the
// credentials it was given.
class TstPhonebookWindow : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    MemoryCredentialStore credentials;
    std::unique_ptr<DataModuleFixture> data;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TCallWindowForm> window;

    // Looked up anew on each call, so it follows the window that init() built for the running
    // test.
    PhonebookPage& phonebook() const { return *window->findChild<PhonebookPage*>(); }
    QLineEdit* dialField() const { return childNamed<QLineEdit>(*window, "EdiNumberToDial"); }
    // Searches the way a user does, through the dial field and the button, which has to be enabled
    // by the text alone. A failed QVERIFY leaves only this helper, and the calling test goes on.
    void search(const QString& text) {
        dialField()->setText(text);
        QVERIFY(childNamed<QToolButton>(*window, "ButSuchen")->isEnabled());
        childNamed<QToolButton>(*window, "ButSuchen")->click();
    }
    // Row 0 below the first group; the group's index is the parent. With the rows from init(),
    // column 0 is a cell that does not dial and column 2 holds the number "0221 12345".
    QModelIndex firstHit(int column) {
        GroupedRowsModel& m = *phonebook().model();
        return m.index(0, column, m.groupIndex(0));
    }

private Q_SLOTS:
    // The three rows are chosen so that "meier" hits each local source once: a contact without
    // origin, a contact whose origin "Profil A" forms a group of its own, and a journal row whose
    // name merely contains the text.
    void init() {
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        addContact(data->dm, {{"Name", "Meier"}, {"Vorname", "Hans"}, {"Arbeit", "0221 12345"}});
        addContact(data->dm,
                   {{"Name", "Meiers"}, {"Arbeit", "089 1"}, {"Datenursprung", "Profil A"}});
        // For an outgoing "geh" row the other party is the second number and ends up in CalledID;
        // for a "kom" row it is the first one, in CallerID. The journal queries further down
        // depend on this.
        addCall(data->dm, "geh", "201", "022177", "Obermeier");
        form = std::make_unique<TMainForm>(credentials, nullptr, nullptr);
        // The window takes the device links and settings of the main form as well as the data
        // module, so both have to exist first.
        window =
            std::make_unique<TCallWindowForm>(form->deviceLinks(), form->settings(), &data->dm);
        form->setCallWindow(window.get());
        window->show();
    }
    // Takes everything down in reverse order of init(). The message check comes last, so that a
    // message raised during the teardown fails the test too. A test that expects messages must
    // therefore clear the prompter itself.
    void cleanup() {
        window.reset();
        form.reset();
        data.reset();
        QCOMPARE(prompter.texts(), QStringList());
    }

    void searchShowsGroupsInStepOrderAndNamesFailures() {
        // Two directories are offered and one of them fails, so four groups are expected in the
        // end: three local ones and "LDAP Filiale". The failing one shows up as a message instead
        // of an empty group.
        FakeConnectors outside(data->dm.Database());
        outside.ldap = {"LDAP Zentrale", "LDAP Filiale"};
        outside.failing = {"LDAP Zentrale"};
        // Declared after `outside`, so it is destroyed first and the fake outlives its
        // installation.
        InstalledConnectors installed(&outside);
        search("meier");
        QCOMPARE(childNamed<QTabWidget>(*window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(*window, "TSTelefonbuch"));
        // the local groups at once, the outside ones as they answer
        QCOMPARE(groupCaptions(*phonebook().model()).size(), 3);
        // The status label stays visible while outside answers are pending, and is gone once the
        // last directory has answered or failed.
        QVERIFY(phonebook().LabSuchstatus->isVisible());
        QTRY_COMPARE(
            groupCaptions(*phonebook().model()),
            (QStringList{"Quelle : Kontakte / Anzahl: 1", "Quelle : Profil A / Anzahl: 1",
                         "Quelle : CallLog / Anzahl: 1", "Quelle : LDAP Filiale / Anzahl: 1"}));
        // The current row is still the first local hit after the outside group has arrived, so
        // late answers do not move the user's selection.
        QCOMPARE(phonebook().cxGridPhonebookResultDBTableView1->currentIndex(), firstHit(0));
        // The message names the directory on its first line and gives the reason on the second. It
        // is awaited, because the failure is reported on its own and need not come together with
        // the last group.
        QTRY_COMPARE(prompter.texts(),
                     QStringList{"Verbindungsaufbau LDAP Zentrale gescheitert!\nkeine Verbindung"});
        QVERIFY(!phonebook().LabSuchstatus->isVisible());
        keepPicture(window.get(), "telefonbuch");
        QCOMPARE(prompter.shown.first().caption, QString("Fehler"));
        // Without this the expected message would still be listed when cleanup() asks for an empty
        // list.
        prompter.clear();
        // without outside phonebooks only the local groups
        setPhonebookConnectors(nullptr);
        search("meier");
        QCOMPARE(phonebook().model()->groupCount(), 3);
        // Puts the fake back in place before `installed` leaves its scope.
        setPhonebookConnectors(&outside);
    }

    // A directory that accepts and never answers the TLS handshake: the local hits show at
    // once, the window goes on handling its events, and at the connection's timeout the
    // directory is named with the reason.
    void silentDirectoryLeavesTheWindowAnswering() {
        // Listens on a local port which the connection row below refers to. "Implicit" makes the
        // connection begin with the TLS handshake, and that is where this server leaves it
        // waiting.
        HostileDirectory silent(HostileDirectory::Behaviour::Silent);
        insertConnection(data->dm.DatabasePD(), "QVNLdap",
                         {{"Aktiv", 1},
                          {"ConnectionName", "Stumm"},
                          {"Host", "127.0.0.1"},
                          {"Port", QString::number(silent.port())},
                          {"SSLStartMode", "Implicit"},
                          {"Timeout", 1}});
        // The real connectors are used here instead of the fake, because the timeout and its
        // message are what is tested. They are created after the connection row has been written.
        OutsidePhonebooks outside(data->dm.DatabasePD(), data->dm.Database(), data->dm.Memory(),
                                  nullptr);
        InstalledConnectors installed(&outside);
        search("meier");
        QCOMPARE(phonebook().model()->groupCount(), 3);
        QVERIFY(phonebook().LabSuchstatus->isVisible());
        keepPicture(window.get(), "telefonbuch-suche-laeuft");
        // The flag is set by an event of the window. That no message is there yet when it has been
        // handled shows that the window answered during the wait for the directory and not after
        // it.
        bool answered = false;
        QTimer::singleShot(0, window.get(), [&] { answered = true; });
        QTRY_VERIFY(answered);
        QVERIFY(prompter.texts().isEmpty());
        // The limit of ten seconds is only an upper bound, well above the macro's usual five; the
        // test goes on as soon as the message comes.
        QTRY_COMPARE_WITH_TIMEOUT(prompter.texts().size(), 1, 10000);
        // Only the start is compared, which covers the directory's name and the kind of failure.
        // The full text is printed if the check fails.
        QVERIFY2(prompter.texts().first().startsWith(
                     "Verbindungsaufbau Stumm gescheitert!\nZeitüberschreitung"),
                 qPrintable(prompter.texts().first()));
        // The directory that timed out leaves no group behind, and the local hits stay.
        QCOMPARE(phonebook().model()->groupCount(), 3);
        prompter.clear();
    }

    void enterSearchesWhenSoChosen() {
        // Index 3 is the choice under which Return searches. SetEnterAction() is called after the
        // choice has been set.
        settingsPage<PageUserSettings>(form)->CBShortkey->setCurrentIndex(3);
        window->SetEnterAction(-1);
        dialField()->setText("0221");
        QTest::keyClick(dialField(), Qt::Key_Return);
        QCOMPARE(childNamed<QTabWidget>(*window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(*window, "TSTelefonbuch"));
        // "0221" is part of Meier's "0221 12345" and of the journal's "022177", but not of "089
        // 1". That gives two groups, contacts and call log.
        QTRY_COMPARE(phonebook().model()->groupCount(), 2);
    }

    // Only number cells dial on a double click; "&anrufen" on a name finds nothing to dial.
    void dialingAHit() {
        search("meier");
        QTreeView* grid = phonebook().cxGridPhonebookResultDBTableView1;
        // The signal is emitted by hand, so the current cell has to be set first, as a real click
        // would have done.
        grid->setCurrentIndex(firstHit(0));
        Q_EMIT grid->doubleClicked(firstHit(0));
        QCOMPARE(prompter.texts(), QStringList());
        // The menu action works on the current cell. That is still the name, so the user is told
        // that there is nothing to dial.
        phonebook().findChild<QAction*>("PUPBAnrufen")->trigger();
        QCOMPARE(prompter.texts(), QStringList{"Keine wählbare Nummer gefunden!"});
        prompter.clear();
        // Now the current cell is the number column, and the edit action replaces the search text
        // "meier" in the dial field with that number.
        grid->setCurrentIndex(firstHit(2));
        phonebook().findChild<QAction*>("PUPBEditieren")->trigger();
        QCOMPARE(dialField()->text(), QString("0221 12345"));
    }

    void copyHitIntoContacts() {
        // The longer text matches only the journal row, so the first hit is that call and not one
        // of the contacts.
        search("obermeier");
        phonebook().cxGridPhonebookResultDBTableView1->setCurrentIndex(firstHit(0));
        QString shownName, shownNumber;
        // Has to be armed before the action is triggered, since the modal dialog holds trigger()
        // until it is closed. The values are stored and compared later: a failing QCOMPARE in here
        // would return from the lambda and leave the dialog open.
        onModal<TDFKontakte>([&](TDFKontakte* d) {
            shownName = d->DBEdiName->text();
            shownNumber = d->DBEdiArbeit->text();
            // The answer is laid ready before the click, because the question comes up while
            // click() is still running.
            prompter.answerNext(QVariant::fromValue(Answer::Yes));
            d->BtnClose->click();
        });
        phonebook().findChild<QAction*>("PUPBKontakt")->trigger();
        QCOMPARE(shownName, QString("Obermeier"));
        QCOMPARE(shownNumber, QString("022177"));
        // The name expected below is last name, comma, first name and kind of number. This contact
        // has no first name, which explains the two spaces in "Obermeier,  [Arbeit]".
        prompter.clear();
        // the journal row took the new contact's name
        QTRY_COMPARE(data->dm.Database()
                         .scalar("SELECT Name FROM CallLog WHERE CalledID = '022177'")
                         .toString(),
                     QString("Obermeier,  [Arbeit]"));
    }

    void journalRowOpensContactsAndRefreshesNames() {
        // The incoming call has no name yet, so the name found at the end can only come from the
        // new contact.
        addCall(data->dm, "kom", "0171999", "201", "");
        // Both pollers are armed before the signal, as the contacts dialog opens while the first
        // one is being answered. Each of them waits for its own dialog type, so neither takes the
        // other's.
        onModal<TDFKonNewEdi>(
            [](TDFKonNewEdi* d) { d->findChild<QPushButton*>("ButNeuerKontakt")->click(); });
        onModal<TDFKontakte>([&](TDFKontakte* d) {
            // Typed as key events and not set as text, so that the fields see the change as a
            // user's entry.
            QTest::keyClicks(d->DBEdiName, "Berg");
            QTest::keyClicks(d->DBEdiVorname, "Anna");
            prompter.answerNext(QVariant::fromValue(Answer::Yes));
            d->BtnClose->click();
        });
        Q_EMIT window->findChild<CallListPage*>()->contactRequested("0171999", 0);
        prompter.clear();
        // Compared without waiting: the dialogs have run inside the emit, and the journal is up to
        // date when it returns. The ending "[Mobil]" shows that 0171999 was filed as a mobile
        // number.
        QCOMPARE(data->dm.Database()
                     .scalar("SELECT Name FROM CallLog WHERE CallerID = '0171999'")
                     .toString(),
                 QString("Berg, Anna [Mobil]"));
    }

    void contactsActionOpensTheDialog() {
        bool opened = false;
        onModal<TDFKontakte>([&](TDFKontakte* d) {
            // Two groups are the contact without origin and the one from "Profil A"; the journal
            // row does not count here. The flag stays false if the dialog never opens.
            opened = d->listModel()->groupCount() == 2;
            d->BtnClose->click();
        });
        childNamed<QAction>(*window, "ActKontakte")->trigger();
        QVERIFY(opened);
    }

    void speedDialPageAndMenu() {
        // Written before lateStartUp(), so that the menu filled there has exactly one entry.
        speeddial::writeKey(data->dm.DatabasePD(), 0, "0221 1", "Zentrale");
        // Remembered to show that adding the speed-dial page does not take the user away from the
        // current one.
        const int page = childNamed<QTabWidget>(*window, "PCClient")->currentIndex();
        window->lateStartUp(false);
        QVERIFY(window->findChild<TDFZielUse*>());
        QCOMPARE(childNamed<QTabWidget>(*window, "PCClient")->currentIndex(), page);
        QCOMPARE(childNamed<QTabWidget>(*window, "PCClient")
                     ->tabText(childNamed<QTabWidget>(*window, "PCClient")
                                   ->indexOf(window->findChild<TDFZielUse*>())),
                 QString("Zieltasten"));
        QCOMPARE(childNamed<QMenu>(*window, "MenuDirektwahl")->actions().size(), 1);
        QCOMPARE(childNamed<QMenu>(*window, "MenuDirektwahl")->actions().first()->text(),
                 QString("Zentrale"));
        QCOMPARE(childNamed<QMenu>(*window, "MenuDirektwahl")->actions().first()->toolTip(),
                 QString("0221 1"));
        QVERIFY(!childNamed<QMenu>(*window, "MenuDirektwahl")
                     ->menuAction()
                     ->toolTip()
                     .contains("nicht verfügbar"));
        childNamed<QAction>(*window, "ActZieltasten")->trigger();
        QCOMPARE(childNamed<QTabWidget>(*window, "PCClient")->currentWidget(),
                 window->findChild<TDFZielUse*>());
        keepPicture(window.get(), "zieltasten-seite");
        // "auf Zieltaste legen" opens the editor on the first free key
        Q_EMIT window->findChild<CallListPage*>()->speedDialRequested("030 555", "Kunde");
        QVERIFY(window->findChild<TDFZielUse*>()->editor());
        // Key 0 is taken by "Zentrale", so the first free key has the id 1.
        QCOMPARE(window->findChild<TDFZielUse*>()->editor()->currentId(), 1);
        QCOMPARE(window->findChild<TDFZielUse*>()->editor()->DBEdiBeschriftung->text(),
                 QString("Kunde"));
    }

    // The "Zieltasten" page comes off when its tab is dragged out of the bar or double-clicked,
    // and a close request on the floating window docks it back as a page.
    void speedDialFloatsAndDocksBack() {
        window->lateStartUp(false);
        // A QPointer, so that the check after close() can tell a docked page from a deleted one.
        const QPointer<TDFZielUse> keys = window->findChild<TDFZielUse*>();
        QTabWidget* pages = childNamed<QTabWidget>(*window, "PCClient");
        QTabBar* bar = pages->tabBar();
        const QPoint tab = bar->tabRect(pages->indexOf(keys)).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, tab);
        const QPoint below = tab + QPoint(0, 200);
        // The move is built by hand: it has no button of its own but reports the left one as held,
        // which is what makes it a drag. The point lies 200 pixels below the tab and so outside
        // the bar.
        QMouseEvent drag(QEvent::MouseMove, below, bar->mapToGlobal(below), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &drag);
        QVERIFY(keys->isWindow());
        QVERIFY(keys->isVisible());
        // A floating window is no longer a page of the tab widget, hence the index -1.
        QCOMPARE(pages->indexOf(keys), -1);
        // Closing must neither delete nor hide the keys: the same object comes back as the current
        // page, under its old caption.
        keys->close();
        QVERIFY(keys);
        QVERIFY(!keys->isWindow());
        QCOMPARE(pages->currentWidget(), keys.data());
        QCOMPARE(pages->tabText(pages->indexOf(keys)), QString("Zieltasten"));

        // The tab's place is worked out again, because the page has been taken out and put in
        // since the first time.
        QTest::mouseDClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(keys)).center());
        QVERIFY(keys->isWindow());
        // the page's action brings the floating window up instead of a page
        keys->hide();
        childNamed<QAction>(*window, "ActZieltasten")->trigger();
        QVERIFY(keys->isWindow());
        QVERIFY(keys->isVisible());
        keys->close();
        QVERIFY(pages->indexOf(keys) >= 0);
        QVERIFY(!keys->isWindow());
    }
};

// QTEST_MAIN supplies main() with a QApplication. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstPhonebookWindow)
#include "tst_phonebookwindow.moc"
