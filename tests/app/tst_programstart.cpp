// The program started as main.cpp starts it: what a user sees in the settings window after the
// start-up comes from the databases it found.
#include "PhonebookServers.h"
#include "ProgramRig.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/mainform/TMainForm.h"
#include "app/settings/PagePhonebook.h"
#include "data/TDMDbIsam.h"
#include "phonebooks/forms/ConnectionGrid.h"

#include <QSignalSpy>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

class TstProgramStart : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

    // Starts the program and waits until its data store has opened the databases.
    static bool startAndOpen(ProgramRig& rig) {
        QSignalSpy prepared(&rig.program().dataModule(), &TDMDbIsam::preparationFinished);
        return rig.start() && prepared.wait(10000);
    }

private Q_SLOTS:
    void aStoredLdapConnectionIsInThePhonebookGridAfterStartUp() {
        {
            ProgramRig first(prompter);
            QVERIFY(startAndOpen(first));
            insertConnection(first.program().dataModule().DatabasePD(), "QVNLdap",
                             {{"ConnectionName", "Verzeichnis"}});
        }
        ProgramRig rig(prompter);
        QVERIFY(startAndOpen(rig));
        TMainForm& form = rig.form();
        auto* page = settingsPage<PagePhonebook>(form);
        form.showSettings();
        form.findChild<QTabWidget*>(QStringLiteral("PCSettings"))->setCurrentWidget(page);
        auto* grid = page->findChild<ConnectionGrid*>(QStringLiteral("TSLdap"));
        QVERIFY(grid && grid->model());
        QCOMPARE(grid->model()->rowCount(), 1);
        const int name = grid->model()->fieldIndex("ConnectionName");
        QVERIFY(!grid->Grid->isColumnHidden(name));
        QCOMPARE(grid->model()->index(0, name).data().toString(), QString("Verzeichnis"));
        QCOMPARE(prompter.exceptions(), QStringList());
    }
};

QTEST_MAIN(TstProgramStart)
#include "tst_programstart.moc"
