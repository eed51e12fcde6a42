// The controller's side of the colleague network: starting needs a whole identity and a group
// password (asked for when none was kept, and OK starts the waiting network), the panel
// docks into the call window and goes on a real close, the links' line states and the alarm
// actions reach the colleagues, the alarm switch shows and hides its tab and buttons, and the
// rights grid edits the colleague table.
#include "DataModuleFixture.h"
#include "FakeTethering.h"
#include "KeepPicture.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/ColleagueBinding.h"
#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageTethering.h"
#include "app/settings/SettingsPageHooks.h"
#include "callwindow/TCallWindowForm.h"
#include "colleagues/PresenceList.h"
#include "colleagues/TDFTethUse.h"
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
    MemoryCredentialStore credentials;
    std::unique_ptr<DataModuleFixture> data;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TCallWindowForm> window;
    PageTethering* page = nullptr;
    FakeTethering* net = nullptr;
    int servicesMade = 0;

    ColleagueBinding& binding() { return *form->colleagueNetwork(); }
    void fillIdentity() {
        page->EdiTethName->setText(QStringLiteral("Berg"));
        page->EdiTethVorname->setText(QStringLiteral("Anna"));
        page->EdiTethNumber->setText(QStringLiteral("11"));
        page->EdiTethPasswort->setText(QStringLiteral("unser-eigenes"));
    }

private Q_SLOTS:
    void init() {
        data = std::make_unique<DataModuleFixture>();
        QVERIFY(data->open());
        form = std::make_unique<TMainForm>(credentials, nullptr, nullptr);
        window =
            std::make_unique<TCallWindowForm>(form->deviceLinks(), form->settings(), &data->dm);
        form->setCallWindow(window.get());
        form->setColleagueDatabase(&data->dm.Database());
        page = settingsPage<PageTethering>(form);
        binding().makeService = [this] {
            auto fake = std::make_unique<FakeTethering>();
            net = fake.get();
            ++servicesMade;
            return fake;
        };
    }
    void cleanup() {
        binding().StopColleagueNetwork();
        window.reset();
        form.reset();
        data.reset();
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
        const int tab = window->PCClient->indexOf(binding().panel());
        QVERIFY(tab >= 0);
        QCOMPARE(window->PCClient->tabText(tab), QStringLiteral("Präsenz-Status"));
        QVERIFY(window->ActTethering->isVisible());
        window->ActTethering->trigger();
        QCOMPARE(window->PCClient->currentIndex(), tab);

        net->pair(QStringLiteral("Cramer, Bert - 12"));
        page->CBTethering->click();
        QVERIFY(!binding().panel());
        QVERIFY(!window->ActTethering->isVisible());
        QVERIFY(data->dm.Database()
                    .scalar(QStringLiteral("SELECT Identifier FROM QVNTether"))
                    .isNull());
    }

    // Like "Zieltasten": a double click on its tab floats the panel on the screen, "Dock" and
    // closing the window put it back.
    void panelFloatsAndDocksBack() {
        fillIdentity();
        page->CBTethering->click();
        TDFTethUse* panel = binding().panel();
        QVERIFY(panel);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTabBar* tabs = window->PCClient->tabBar();
        const auto floatByDoubleClick = [&] {
            const QPoint tab = tabs->tabRect(window->PCClient->indexOf(panel)).center();
            QTest::mouseDClick(tabs, Qt::LeftButton, {}, tab);
        };
        floatByDoubleClick();
        QVERIFY(panel->isWindow());
        QCOMPARE(window->PCClient->indexOf(panel), -1);
        QVERIFY(panel->screen()->availableGeometry().contains(panel->frameGeometry()));
        panel->PUDock->setVisible(false);
        Q_EMIT panel->AdvSLBPraesenz->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(panel->PUDock->isVisible());
        panel->PopupMenu->close();
        panel->PUDock->trigger();
        QVERIFY(!panel->isWindow());
        QVERIFY(window->PCClient->indexOf(panel) >= 0);

        floatByDoubleClick();
        QVERIFY(panel->isWindow());
        panel->close();
        QVERIFY(!panel->isWindow());
        QVERIFY(window->PCClient->indexOf(panel) >= 0);
        QCOMPARE(binding().panel(), panel);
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

        QVERIFY(!window->CatMenuAlarme->isHidden());
        window->ActionAlarmPolizei->trigger();
        QCOMPARE(net->sentTo(bert).size(), 2);
        QCOMPARE(net->sentTo(bert)[1].value,
                 QStringLiteral("Polizei;Aktiviert;Hilfe! - Bitte die Polizei rufen."));
        Q_EMIT form->helpAlarmRequested(); // the alarm key
        QCOMPARE(net->sentTo(bert).size(), 3);
        QVERIFY(net->sentTo(bert)[2].value.startsWith(QStringLiteral("Hilfe;Aktiviert;")));

        // Alarms switched off: tab and buttons go, the key does nothing.
        page->CBTethAlarmierung->setChecked(false);
        QVERIFY(window->CatMenuAlarme->isHidden());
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
        keepPicture(form.get(), "berechtigungen");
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
        QCOMPARE(data->dm.Database()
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
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        page->GridTethBerechtigungen->setFocus();
        QTest::keyClick(page->GridTethBerechtigungen, Qt::Key_Delete);
        QCOMPARE(boxes.texts(), (QStringList{QStringLiteral("Datensatz löschen?"),
                                             QStringLiteral("Datensatz löschen?")}));
        boxes.clear();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(data->dm.Database()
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
        Q_EMIT page->CBTethPasswort->activated(0);
        QCOMPARE(page->EdiTethPasswort->text(), QStringLiteral("Brisola"));
        QVERIFY(page->LabTethPresetPassword->isVisibleTo(page));
        page->EdiTethPasswort->setText(QStringLiteral("unser-eigenes"));
        QVERIFY(!page->LabTethPresetPassword->isVisibleTo(page));
    }
};

QTEST_MAIN(TstColleagueBinding)
#include "tst_colleaguebinding.moc"
