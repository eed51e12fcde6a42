// Buttons, menu entries and actions of features that come later (the adapter window) are
// shown disabled or stay hidden: none is enabled and does nothing.
#include "DataModuleFixture.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageInfo.h"
#include "callwindow/TCallWindowForm.h"
#include "widgets/Features.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace qvn;
using namespace qvn::test;

namespace {
const QString NotYet = QStringLiteral("noch nicht verfügbar");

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
    void init() {
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        form = std::make_unique<TMainForm>(credentials, nullptr, nullptr);
        window =
            std::make_unique<TCallWindowForm>(form->deviceLinks(), form->settings(), &data->dm);
        form->setCallWindow(window.get());
    }
    void cleanup() {
        window.reset();
        form.reset();
        data.reset();
        QCOMPARE(prompter.texts(), QStringList());
    }

    void unbuiltFeaturesAreOff() {
        for (Feature f : {Feature::NetworkInfo})
            QVERIFY(!isBuilt(f));
        for (Feature f : {Feature::Contacts, Feature::SpeedDial, Feature::PhonebookSearch,
                          Feature::Colleagues, Feature::Alarms, Feature::PresenceLight})
            QVERIFY(isBuilt(f));
    }

    // The colleague network shows its entries only once it runs with alarms.
    void hiddenEntriesStayHidden() {
        QVERIFY(!window->ActTethering->isVisible());
        QVERIFY(window->CatMenuAlarme->isHidden());
    }

    void settingsEntriesAreDisabled() {
        form->show();
        verifyDisabledAndSaid(settingsPage<PageInfo>(form)->ButIpInfo, "Anzeigen");
    }
};

QTEST_MAIN(TstUnbuiltEntries)
#include "tst_unbuiltentries.moc"
