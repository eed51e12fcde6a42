// The controller's side of the colleague network: starting needs a whole identity and a group
// password (asked for when none was kept, and OK starts the waiting network), the panel
// docks into the call window and goes on a real close, the links' line states and the alarm
// actions reach the colleagues, the alarm switch shows and hides its tab and buttons, and the
// rights grid edits the colleague table.
#include "ChildNamed.h"
#include "FakeTethering.h"
#include "KeepPicture.h"
#include "ProgramRig.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/ColleagueBinding.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageTethering.h"
#include "app/settings/SettingsPageHooks.h"
#include "callwindow/TCallWindowForm.h"
#include "colleagues/PresenceList.h"
#include "colleagues/TDFAlarmLog.h"
#include "colleagues/TDFTethUse.h"
#include "data/DbConnection.h"
#include "data/TDMDbIsam.h"
#include "links/DeviceLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace qvn;
using namespace qvn::test;

class TstColleagueBinding : public QObject {
    Q_OBJECT
    ScriptedPrompter boxes;
    std::unique_ptr<ProgramRig> rig;
    TMainForm* form = nullptr;
    TCallWindowForm* window = nullptr;
    PageTethering* page = nullptr;
    FakeTethering* net = nullptr;
    int servicesMade = 0;
    std::function<std::unique_ptr<TetheringService>()> programService;

    ColleagueBinding& binding() { return *form->colleagueNetwork(); }
    void fillIdentity() {
        page->EdiTethName->setText(QStringLiteral("Berg"));
        page->EdiTethVorname->setText(QStringLiteral("Anna"));
        page->EdiTethNumber->setText(QStringLiteral("11"));
        page->EdiTethPasswort->setText(QStringLiteral("unser-eigenes"));
    }

    DbConnection& colleagueDb() { return rig->program().dataModule().Database(); }

private Q_SLOTS:
    void init() {
        rig = std::make_unique<ProgramRig>(boxes);
        form = &rig->form();
        window = &rig->callWindow();
        page = settingsPage<PageTethering>(form);
        programService = binding().makeService;
        binding().makeService = [this] {
            auto fake = std::make_unique<FakeTethering>();
            net = fake.get();
            ++servicesMade;
            return fake;
        };
        // the program's own late start-up runs first, with the network off as the last test
        // left it; every test starts from a colleague table of its own
        QSignalSpy lateStartUp(form, &TMainForm::lateStartUpDone);
        QVERIFY(rig->start());
        QVERIFY(lateStartUp.wait(10000));
        QCOMPARE(boxes.exceptions(), QStringList());
        // the start-up's hints (no global hotkeys on this desktop) are not the tests' boxes
        boxes.clear();
        colleagueDb().exec(QStringLiteral("DELETE FROM QVNTether"));
    }
    void cleanup() {
        binding().StopColleagueNetwork();
        rig.reset();
        QCOMPARE(boxes.texts(), QStringList());
    }

    void missingIdentityPartKeepsTheNetworkOff() {
        page->EdiTethName->setText(QStringLiteral("Berg"));
        page->EdiTethNumber->setText(QStringLiteral("11"));
        form->show();
        page->CBTethering->click();
        QVERIFY(!page->CBTethering->isChecked());
        QVERIFY(!binding().panel());
        QCOMPARE(form->focusWidget(), page->EdiTethVorname);
        // It says why, in a box and on the page.
        QCOMPARE(boxes.texts().size(), 1);
        QVERIFY(boxes.texts().first().contains(QStringLiteral("Vorname")));
        QVERIFY(page->LabTethStatus->isVisibleTo(page));
        QCOMPARE(page->LabTethStatus->text(), boxes.texts().first());
        boxes.clear();
    }

    void missingPasswordIsAskedForAndOkStartsTheWaitingNetwork() {
        fillIdentity();
        page->EdiTethPasswort->clear(); // not kept without a credential store
        page->CBTethering->setChecked(true);
        // Asked at start; cancelled, the network stays off and the page says why.
        binding().startUp();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, QStringLiteral("input"));
        QVERIFY(boxes.shown.first().text.contains(QStringLiteral("Gruppen-Passwort")));
        boxes.clear();
        QVERIFY(!binding().panel());
        QVERIFY(page->CBTethering->isChecked());
        QVERIFY(page->LabTethStatus->isVisibleTo(page));
        QVERIFY(page->LabTethStatus->text().contains(QStringLiteral("kein Gruppen-Passwort")));

        // Entered on the page, Übernehmen starts it with that password.
        form->show();
        page->EdiTethPasswort->setFocus();
        QTest::keyClicks(page->EdiTethPasswort, QStringLiteral("geheim"));
        form->ButApply->click();
        QVERIFY(binding().panel());
        QCOMPARE(net->m_password, QStringLiteral("geheim"));
        QCOMPARE(net->autoConnects, 1);
        QVERIFY(!page->LabTethStatus->isVisibleTo(page));
        // Unchanged settings leave the running network alone; a new password restarts it.
        QCOMPARE(servicesMade, 1);
        form->ButApply->click();
        QCOMPARE(servicesMade, 1);
        page->EdiTethPasswort->setText(QStringLiteral("noch-geheimer"));
        form->ButOK->click();
        QCOMPARE(servicesMade, 2);
        QCOMPARE(net->m_password, QStringLiteral("noch-geheimer"));
        QVERIFY(binding().panel());

        // What was stored here would be restored by the next test's window.
        page->CBTethering->click();
        for (QLineEdit* edit :
             {page->EdiTethName, page->EdiTethVorname, page->EdiTethNumber, page->EdiTethPasswort})
            edit->clear();
        form->ButApply->click();
    }

    // The program's own service takes where to look from the page; what it cannot use keeps
    // the network off and says why.
    void unusableNetworkSettingKeepsTheNetworkOff() {
        fillIdentity();
        binding().makeService = programService;
        page->EdiTethPort->setText(QStringLiteral("0"));
        page->CBTethering->click();
        QVERIFY(!binding().panel());
        QVERIFY(!binding().network());
        QVERIFY(!page->CBTethering->isChecked());
        QCOMPARE(boxes.exceptions(),
                 QStringList{QStringLiteral("Der Port \"0\" ist ungültig (1 bis 65535).")});
        boxes.clear();
        page->EdiTethPort->setText(QStringLiteral("45454"));
    }

    void passwordEnteredAtStartStartsAtOnce() {
        fillIdentity();
        page->EdiTethPasswort->clear();
        page->CBTethering->setChecked(true);
        boxes.answerNext(QStringLiteral("geheim"));
        binding().startUp();
        QVERIFY(binding().panel());
        QCOMPARE(net->m_password, QStringLiteral("geheim"));
        QCOMPARE(page->EdiTethPasswort->text(), QStringLiteral("geheim"));
        boxes.clear();
    }

    void startDocksPanelAndStopClosesIt() {
        fillIdentity();
        page->EdiTethGruppe->setText(QStringLiteral("Zentrale"));
        page->CBTethering->click();
        QVERIFY(binding().panel());
        QCOMPARE(net->text(), QStringLiteral("Berg, Anna - 11"));
        QCOMPARE(net->m_group, QStringLiteral("Zentrale"));
        const int tab = childNamed<QTabWidget>(*window, "PCClient")->indexOf(binding().panel());
        QVERIFY(tab >= 0);
        QCOMPARE(childNamed<QTabWidget>(*window, "PCClient")->tabText(tab),
                 QStringLiteral("Präsenz-Status"));
        QVERIFY(childNamed<QAction>(*window, "ActTethering")->isVisible());
        childNamed<QAction>(*window, "ActTethering")->trigger();
        QCOMPARE(childNamed<QTabWidget>(*window, "PCClient")->currentIndex(), tab);

        net->pair(QStringLiteral("Cramer, Bert - 12"));
        page->CBTethering->click();
        QVERIFY(!binding().panel());
        QVERIFY(!childNamed<QAction>(*window, "ActTethering")->isVisible());
        QVERIFY(colleagueDb().scalar(QStringLiteral("SELECT Identifier FROM QVNTether")).isNull());
    }

    // Like "Zieltasten": a double click on its tab floats the panel on the screen, "Dock" and
    // closing the window put it back.
    void panelFloatsAndDocksBack() {
        fillIdentity();
        page->CBTethering->click();
        TDFTethUse* panel = binding().panel();
        QVERIFY(panel);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTabBar* tabs = childNamed<QTabWidget>(*window, "PCClient")->tabBar();
        const auto floatByDoubleClick = [&] {
            const QPoint tab =
                tabs->tabRect(childNamed<QTabWidget>(*window, "PCClient")->indexOf(panel)).center();
            QTest::mouseDClick(tabs, Qt::LeftButton, {}, tab);
        };
        floatByDoubleClick();
        QVERIFY(panel->isWindow());
        QCOMPARE(childNamed<QTabWidget>(*window, "PCClient")->indexOf(panel), -1);
        QVERIFY(panel->screen()->availableGeometry().contains(panel->frameGeometry()));
        panel->PUDock->setVisible(false);
        Q_EMIT panel->AdvSLBPraesenz->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(panel->PUDock->isVisible());
        panel->PopupMenu->close();
        panel->PUDock->trigger();
        QVERIFY(!panel->isWindow());
        QVERIFY(childNamed<QTabWidget>(*window, "PCClient")->indexOf(panel) >= 0);

        floatByDoubleClick();
        QVERIFY(panel->isWindow());
        panel->close();
        QVERIFY(!panel->isWindow());
        QVERIFY(childNamed<QTabWidget>(*window, "PCClient")->indexOf(panel) >= 0);
        QCOMPARE(binding().panel(), panel);
    }

    // Each alarm button of the call window sends its own alarm; " Log" opens the history.
    void eachAlarmButtonSendsItsAlarm() {
        fillIdentity();
        page->CBTethAlarmierung->setChecked(true);
        page->CBTethering->setChecked(true);
        binding().startUp();
        const ManagerInfo bert = net->pair(QStringLiteral("Cramer, Bert - 12"));
        const std::pair<const char*, QString> alarms[] = {{"ActionAlarmHilfe", "Hilfe"},
                                                          {"ActionAlarmFeuer", "Feuer"},
                                                          {"ActionAlarmPolizei", "Polizei"},
                                                          {"ActionAlarmAmok", "Amok"}};
        for (const auto& [button, type] : alarms) {
            childNamed<QAction>(*window, button)->trigger();
            QVERIFY2(
                net->sentTo(bert).last().value.startsWith(type + QStringLiteral(";Aktiviert;")),
                button);
        }
        QCOMPARE(net->sentTo(bert).size(), 4);
        QVERIFY(!binding().alarmLog());
        childNamed<QAction>(*window, "ActionAlarmLog")->trigger();
        QVERIFY(binding().alarmLog() && binding().alarmLog()->isVisible());
    }

    void lineStatesAndAlarmsReachColleagues() {
        fillIdentity();
        page->CBTethAlarmierung->setChecked(true);
        page->CBTethering->setChecked(true);
        binding().startUp();
        const ManagerInfo bert = net->pair(QStringLiteral("Cramer, Bert - 12"));
        // A link made after the start publishes its line states as well.
        form->deviceLinks().switchDevice(DeviceChoice::Stap);
        DeviceLink* link = form->deviceLinks().firstDevice();
        QVERIFY(link);
        Q_EMIT link->lineState(LineWord::Call, QStringLiteral("Meier"));
        QCOMPARE(net->sentTo(bert).size(), 1);
        QCOMPARE(net->sentTo(bert)[0].value, QStringLiteral("CALL;Meier"));

        QVERIFY(!childNamed<QWidget>(*window, "CatMenuAlarme")->isHidden());
        childNamed<QAction>(*window, "ActionAlarmPolizei")->trigger();
        QCOMPARE(net->sentTo(bert).size(), 2);
        QCOMPARE(net->sentTo(bert)[1].value,
                 QStringLiteral("Polizei;Aktiviert;Hilfe! - Bitte die Polizei rufen."));
        Q_EMIT form->helpAlarmRequested(); // the alarm key
        QCOMPARE(net->sentTo(bert).size(), 3);
        QVERIFY(net->sentTo(bert)[2].value.startsWith(QStringLiteral("Hilfe;Aktiviert;")));

        // Alarms switched off: tab and buttons go, the key does nothing.
        page->CBTethAlarmierung->setChecked(false);
        QVERIFY(childNamed<QWidget>(*window, "CatMenuAlarme")->isHidden());
        QVERIFY(!page->PCTethering->isTabVisible(page->PCTethering->indexOf(page->TSTethAlarme)));
        Q_EMIT form->helpAlarmRequested();
        QCOMPARE(net->sentTo(bert).size(), 3);
    }

    void rightsGridShowsItsColumnsInOrder() {
        form->show();
        form->PCSettings->setCurrentWidget(page);
        QTableView* grid = page->GridTethBerechtigungen;
        QVERIFY(grid->model());
        QStringList titles;
        for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
            const int c = grid->horizontalHeader()->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, (QStringList{"Name, Vorname", "Status Nst.", "Popup bei Anruf", "Hilferuf",
                                      "Feuer", "Polizei", "Amok"}));
        page->PCTethering->setCurrentWidget(page->TSTethBerechtigungen);
        keepPicture(form, "berechtigungen");
    }

    void rightsGridEditsAndDeletesColleagues() {
        fillIdentity();
        page->CBTethering->click();
        net->pair(QStringLiteral("Cramer, Bert - 12"));
        net->pair(QStringLiteral("Dorn, Carla - 13"));
        form->show();
        // The window's page rules reach the page: the colleague table is open while it is shown.
        QVERIFY(dynamic_cast<SettingsPageHooks*>(page));
        page->PCTethering->setCurrentIndex(0);
        form->PCSettings->setCurrentWidget(page);
        QAbstractItemModel* model = page->GridTethBerechtigungen->model();
        QVERIFY(model);
        QVERIFY(!page->GridTethAlarme->model());
        QCOMPARE(model->rowCount(), 2);
        int popupColumn = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() ==
                QStringLiteral("Popup bei Anruf"))
                popupColumn = c;
        QVERIFY(popupColumn >= 0);
        QVERIFY(model->setData(model->index(0, popupColumn), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(colleagueDb()
                     .scalar(QStringLiteral(
                         "SELECT CallPopup FROM QVNTether WHERE ManagerText LIKE 'Cramer%'"))
                     .toString(),
                 QStringLiteral("T"));

        // Deleting asks first; nothing chosen, nothing to delete.
        page->PCTethering->setCurrentWidget(page->TSTethBerechtigungen);
        QVERIFY(!page->ButTethLoeschen->isEnabled());
        QVERIFY(!page->ButTethLoeschen->toolTip().isEmpty());
        page->GridTethBerechtigungen->selectRow(1);
        QVERIFY(page->ButTethLoeschen->isEnabled());
        boxes.answerNext(QVariant::fromValue(Answer::No));
        page->ButTethLoeschen->click();
        QCOMPARE(model->rowCount(), 2);
        boxes.answerNext(QVariant::fromValue(Answer::Yes));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        page->GridTethBerechtigungen->setFocus();
        QTest::keyClick(page->GridTethBerechtigungen, Qt::Key_Delete);
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Datensatz löschen?"),
                                             QStringLiteral("Datensatz löschen?")}));
        boxes.clear();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(colleagueDb()
                     .scalar(QStringLiteral("SELECT group_concat(ManagerText) FROM QVNTether"))
                     .toString(),
                 QStringLiteral("Cramer, Bert - 12"));

        // The alarm texts only on their own tab (shown while alarms are on).
        page->CBTethAlarmierung->setChecked(true);
        page->PCTethering->setCurrentWidget(page->TSTethAlarme);
        QVERIFY(page->GridTethAlarme->model());
        page->PCTethering->setCurrentWidget(page->TSTethBerechtigungen);
        QVERIFY(!page->GridTethAlarme->model());
        QVERIFY(page->GridTethBerechtigungen->model());
        // Leaving the page lets the tables go.
        page->PCTethering->setCurrentWidget(page->TSTethAlarme);
        form->PCSettings->setCurrentIndex(0);
        QVERIFY(!page->GridTethBerechtigungen->model());
        QVERIFY(!page->GridTethAlarme->model());
        QVERIFY(!page->ButTethLoeschen->isEnabled());
    }

    void presetPasswordIsWarnedAbout() {
        form->show();
        page->CBTethPasswort->setCurrentIndex(0);
        // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so
        // the signal is emitted by hand.
        Q_EMIT page->CBTethPasswort->activated(0);
        QCOMPARE(page->EdiTethPasswort->text(), QStringLiteral("Brisola"));
        // Asks whether the label would show if the page did, so the page need not be the one in
        // front.
        QVERIFY(page->LabTethPresetPassword->isVisibleTo(page));
        page->EdiTethPasswort->setText(QStringLiteral("unser-eigenes"));
        QVERIFY(!page->LabTethPresetPassword->isVisibleTo(page));
    }
};

QTEST_MAIN(TstColleagueBinding)
#include "tst_colleaguebinding.moc"
