// Buttons, menu entries and actions of features that come later (contacts, speed-dial keys,
// phonebook search, colleagues and alarms, the signal light) are shown
// disabled or stay hidden: none is enabled and does nothing.
#include "DataModuleFixture.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageBusylight.h"
#include "app/settings/PageTethering.h"
#include "callwindow/TCallWindowForm.h"
#include "widgets/Features.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

namespace {
// Compared with contains(), so a tooltip may say more than this phrase.
const QString NotYet = QStringLiteral("noch nicht verfügbar");

// A template because the callers pass actions, buttons and settings pages, which share isEnabled()
// and toolTip() but no base class that has both. A failed QVERIFY2 returns from this helper, not
// from the calling test.
template <class Entry> void verifyDisabledAndSaid(const Entry* entry, const QString& name) {
    QVERIFY2(entry, qPrintable("no entry " + name));
    QVERIFY2(!entry->isEnabled(), qPrintable(name + " is enabled"));
    QVERIFY2(entry->toolTip().contains(NotYet), qPrintable(name + ": " + entry->toolTip()));
}
} // namespace

class TstUnbuiltEntries : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    MemoryCredentialStore credentials;
    std::unique_ptr<DataModuleFixture> data;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TCallWindowForm> window;

private Q_SLOTS:
    // The order matters: the call window is built from the form's device links and settings and
    // from the open data module, so both must exist first.
    void init() {
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        form = std::make_unique<TMainForm>(credentials, nullptr, nullptr);
        window =
            std::make_unique<TCallWindowForm>(form->deviceLinks(), form->settings(), &data->dm);
        form->setCallWindow(window.get());
    }
    void cleanup() {
        // Reverse order of init(): the window goes before the form and the data module whose
        // objects it was given.
        window.reset();
        form.reset();
        data.reset();
        // Runs after the teardown, so a message shown while the windows close also fails the test.
        // No case here may prompt the user.
        QCOMPARE(prompter.texts(), QStringList());
    }

    // Fails as soon as one of these features counts as built; the expectations below then have to
    // change with it.
    void nothingIsBuiltYet() {
        for (Feature f : {Feature::Contacts, Feature::SpeedDial, Feature::PhonebookSearch,
                          Feature::Colleagues, Feature::Alarms, Feature::PresenceLight})
            QVERIFY(!isBuilt(f));
    }

    // The rows are Qt object names, because the test looks the actions up with findChild().
    void callWindowActionsAreDisabled_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"ActZieltasten", "ActKontakte", "ActTelefonbuch", "ActTethering",
                                 "ActionAlarmHilfe", "ActionAlarmFeuer", "ActionAlarmPolizei",
                                 "ActionAlarmAmok", "ActionAlarmLog", "PUKontakt", "PUZieltaste"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void callWindowActionsAreDisabled() {
        QFETCH(QString, name);
        QAction* entry = window->findChild<QAction*>(name);
        verifyDisabledAndSaid(entry, name);
        // pressing it does nothing, not even half
        const int page = window->PCClient->currentIndex();
        // trigger() is ignored by a disabled QAction; comparing the page before and after would
        // show an action that still switches it.
        entry->trigger();
        QCOMPARE(window->PCClient->currentIndex(), page);
    }

    // isHidden() is asked of the menu because the window is never shown here, and isVisible()
    // would be false for its child widgets anyway.
    void hiddenEntriesStayHidden() {
        QVERIFY(!window->ActTethering->isVisible());
        QVERIFY(window->CatMenuAlarme->isHidden());
    }

    void searchStaysDisabledWithText() {
        verifyDisabledAndSaid(window->ButSuchen, "ButSuchen");
        // A number in the field must not switch the button on.
        window->EdiNumberToDial->setText(QStringLiteral("4711"));
        QVERIFY(!window->ButSuchen->isEnabled());
    }

    void direktwahlMenuIsDisabled() {
        auto* menu = window->findChild<QMenu*>(QStringLiteral("MenuDirektwahl"));
        QVERIFY(menu);
        // The enabled state and tooltip of a menu's entry belong to its menuAction().
        verifyDisabledAndSaid(menu->menuAction(), "Direktwahl");
    }

    void settingsEntriesAreDisabled() {
        // Needed for the isVisible() check below, which is true only when the parents are shown
        // too.
        form->show();
        verifyDisabledAndSaid(settingsPage<PageTethering>(form), "Tethering");
        verifyDisabledAndSaid(settingsPage<PageBusylight>(form), "Busylight");
        form->PCSettings->setCurrentWidget(settingsPage<PageBusylight>(form));
        QVERIFY(form->ButEigenschaften->isVisible());
        verifyDisabledAndSaid(form->ButEigenschaften, "Eigenschaften");
        // A click on a disabled button has no effect; a message box opened by it would be caught
        // in cleanup().
        form->ButEigenschaften->click();
    }
};

QTEST_MAIN(TstUnbuiltEntries)
#include "tst_unbuiltentries.moc"
