// Quorvin with the presence light: the simulated telephone line, a real program-data database,
// the built Lumisig library and a simulated light.
#include "ProgramRig.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"
#include "SimulatedLights.h"

#include "app/mainform/TMainForm.h"
#include "app/settings/PageBusylight.h"
#include "app/settings/PageDevice.h"
#include "app/settings/PageUserSettings.h"
#include "app/settings/ProfileComboBox.h"
#include "callwindow/CallStatusBar.h"
#include "callwindow/TCallWindowForm.h"
#include "data/TDMDbIsam.h"
#include "links/DeviceLinks.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

namespace {
// What a write to the light was, told by its first step.
QString kindOf(const QByteArray& write) {
    // The cast matters where char is signed: 0x8F would be read as -113 and never equal 0x8F. Byte
    // 0 is skipped in all the comparisons, so a write needs at least two bytes.
    if (quint8(write.at(1)) == 0x8F)
        return QStringLiteral("keep-alive");
    // Off is recognised by eight bytes, the two profiles by two. mid() returns less for a shorter
    // write, which then simply does not match.
    if (write.mid(1, 8) == QByteArray::fromHex("1001000000000088"))
        return QStringLiteral("BL_OFF");
    if (write.mid(1, 2) == QByteArray::fromHex("1103"))
        return QStringLiteral("BL_Blinken_Gelb_Rot");
    if (write.mid(1, 2) == QByteArray::fromHex("1003"))
        return QStringLiteral("BL_Leuchten_Gelb");
    // An unknown write is returned as hex, so a failing comparison shows what was sent.
    return QString::fromLatin1(write.toHex(' '));
}
} // namespace

// Each test gets a whole program, started by init() on a simulated line with a simulated light
// plugged in. The tests cause line events or clicks and then compare the writes that reached the
// light, the status bar and the message boxes.
class TstMainFormLight : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    std::unique_ptr<SimulatedLights> lights;
    std::unique_ptr<SimulatedTelephonyService> sim;
    std::unique_ptr<ProgramRig> rig;
    // Borrowed from the rig, like the window below; both are invalid once cleanup() has reset it.
    TMainForm* form = nullptr;
    TCallWindowForm* window = nullptr;

    PageBusylight* page() { return settingsPage<PageBusylight>(form); }
    QTimer* keepAlive() {
        return form->findChild<QTimer*>(QStringLiteral("TimKeepAliveBusylight"));
    }
    // The writes so far, a run of keep-alives told once.
    QStringList played() {
        // The list is rebuilt from all writes since init(), so expected lists grow in the course
        // of a test.
        QStringList kinds;
        for (const QByteArray& w : lights->writes(QStringLiteral("light"))) {
            const QString kind = kindOf(w);
            // The number of keep-alives depends on timing, so a run counts once: off, profile and
            // three keep-alives give three entries. Other kinds are not folded, so two BL_OFF in a
            // row stay two.
            if (kinds.isEmpty() || kind != QLatin1String("keep-alive") || kinds.last() != kind)
                kinds << kind;
        }
        return kinds;
    }
    void lateStartUp() {
        // The spy must exist before dataStorePrepared() starts the sequence. The macro then runs
        // the event loop until the late start-up has reported.
        QSignalSpy done(form, &TMainForm::lateStartUpDone);
        form->dataStorePrepared();
        QTRY_COMPARE(done.size(), 1);
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void answeredCallPlaysCallConnectAndOffWithKeepAlives();
    void statusBarFollowsTheLightAndTheSwitch();
    void profileListsAreReadWhenTheyDropDown();
};

void TstMainFormLight::init() {
    prompter.clear();
    lights = std::make_unique<SimulatedLights>();
    lights->plugIn(QStringLiteral("light"));
    sim =
        std::make_unique<SimulatedTelephonyService>(SimulatedTelephonyService::defaultLineNames());
    // The provider is set before the program is built, so that it finds the simulated lines. Only
    // a plain pointer is passed; sim stays the owner.
    setTelephonyProvider(sim.get());
    rig = std::make_unique<ProgramRig>(prompter);
    form = &rig->form();
    window = &rig->callWindow();
    // Without these waits the tests do not have to sit out the pauses around line changes.
    form->deviceLinks().tapiLineListWaitMs = 0;
    form->deviceLinks().tapiLineChangeWaitMs = 0;
    settingsPage<PageUserSettings>(form)->CBFirstStartup->setChecked(false);
    settingsPage<PageUserSettings>(form)->CBShowCallMessageWindow->setChecked(false);
    // The device comes first, since choosing a line and changing to it need the TAPI link.
    rig->chooseDevice(ProgramRig::Tapi);
    settingsPage<PageDevice>(form)->CBTapiLine->setCurrentIndex(0);
    form->deviceLinks().changeTapiLine();
    page()->CBBusylight->setChecked(true);
    page()->CBBLProfilCall->setCurrentText(QStringLiteral("BL_Blinken_Gelb_Rot"));
    page()->CBBLProfilConnect->setCurrentText(QStringLiteral("BL_Leuchten_Gelb"));
    // The set-up of an outgoing call gets no profile;
    // answeredCallPlaysCallConnectAndOffWithKeepAlives() relies on that.
    page()->CBBLProfilBegin->setCurrentText(QString());
    // wait() succeeds only if the signal arrives while it runs, here within ten seconds.
    QSignalSpy prepared(&rig->program().dataModule(), &TDMDbIsam::preparationFinished);
    QVERIFY(rig->start());
    QVERIFY(prepared.wait(10000));
    // Exceptions are checked before the list is cleared, otherwise a failed start would go
    // unnoticed.
    QCOMPARE(prompter.exceptions(), QStringList());
    // the start-up's hints (no global hotkeys on this desktop) are not the tests' boxes
    prompter.clear();
}

// The order is the reverse of init(): the program goes first because it still uses line and light,
// then the provider pointer is withdrawn, and only then is the service freed.
void TstMainFormLight::cleanup() {
    rig.reset();
    setTelephonyProvider(nullptr);
    sim.reset();
    lights.reset();
    // A box that a test expects must be cleared by that test; whatever is left over fails here.
    QCOMPARE(prompter.texts(), QStringList());
}

// Ringing, answered, ended by the caller: the light darkens before each profile, is kept
// alive while a profile plays, and stays dark after the end.
void TstMainFormLight::answeredCallPlaysCallConnectAndOffWithKeepAlives() {
    lateStartUp();
    // A short interval lets keep-alives appear within the waiting time of the checks.
    keepAlive()->setInterval(20);
    // Starting up finds the light but writes nothing to it, so the lists below begin with the
    // call.
    QVERIFY(lights->writes(QStringLiteral("light")).isEmpty());

    const quint32 call = sim->incomingCall(0, QStringLiteral("4711"), QStringLiteral("Anna Berg"));
    QTRY_COMPARE(played(), QStringList({"BL_OFF", "BL_Blinken_Gelb_Rot", "keep-alive"}));
    // Triggering a disabled action does nothing, so the test waits until the ringing call has
    // enabled it.
    QTRY_VERIFY(form->deviceLinks().tapi()->action(QStringLiteral("CallAction"))->isEnabled());
    form->deviceLinks().tapi()->action(QStringLiteral("CallAction"))->trigger();
    QTRY_COMPARE(played(), QStringList({"BL_OFF", "BL_Blinken_Gelb_Rot", "keep-alive", "BL_OFF",
                                        "BL_Leuchten_Gelb", "keep-alive"}));
    sim->farEndHangup(call);
    QTRY_VERIFY(!keepAlive()->isActive());
    // Hanging up darkens the light twice, and played() keeps both entries.
    QTRY_COMPARE(played(), QStringList({"BL_OFF", "BL_Blinken_Gelb_Rot", "keep-alive", "BL_OFF",
                                        "BL_Leuchten_Gelb", "keep-alive", "BL_OFF", "BL_OFF"}));
    // An outgoing call without a profile for the set-up only darkens the light.
    const int before = lights->writes(QStringLiteral("light")).size();
    QCOMPARE(form->deviceLinks().tapi()->DialNumber(QStringLiteral("0301234")), LinkResult::Ok);
    // The raw count shows that exactly one write was added, which the folded list would not prove.
    QTRY_COMPARE(lights->writes(QStringLiteral("light")).size(), before + 1);
    QVERIFY(!keepAlive()->isActive());
    QCOMPARE(played().last(), QStringLiteral("BL_OFF"));
}

void TstMainFormLight::statusBarFollowsTheLightAndTheSwitch() {
    window->repaintStatusBar();
    // The light is plugged in already, but the panel reports it only after the late start-up.
    QCOMPARE(window->findChild<CallStatusBar*>()->panel(2).text,
             QStringLiteral("Busylight: Offline"));
    lateStartUp();
    QTRY_COMPARE(window->findChild<CallStatusBar*>()->panel(2).text,
                 QStringLiteral("Busylight USB[0]"));
    lights->unplug(QStringLiteral("light"));
    QTRY_COMPARE(window->findChild<CallStatusBar*>()->panel(2).text,
                 QStringLiteral("Busylight: Offline"));
    // Switched on without a light: "..." says the profile has nowhere to go.
    page()->ButBusylightAnruf->click();
    // The box is expected as soon as click() returns, so no waiting is needed.
    QCOMPARE(prompter.texts(), QStringList{"Kein Busylight angeschlossen: das Profil kann nicht "
                                           "gezeigt werden. Bitte das Licht anschließen."});
    QCOMPARE(prompter.shown.last().caption, QStringLiteral("Warnung"));
    prompter.clear();
    lights->plugIn(QStringLiteral("light"));
    QTRY_COMPARE(window->findChild<CallStatusBar*>()->panel(2).text,
                 QStringLiteral("Busylight USB[0]"));
    // Switched off: "..." says why the light shows nothing.
    page()->CBBusylight->click();
    page()->ButBusylightAnruf->click();
    QCOMPARE(prompter.texts(), QStringList{"Das Busylight ist nicht eingeschaltet."});
    QCOMPARE(prompter.shown.last().caption, QStringLiteral("Warnung"));
    prompter.clear();
    page()->CBBusylight->click();
    // setCurrentText() accepts a text that is not in the list only if the combo box is editable.
    page()->CBBLProfilCall->setCurrentText(QStringLiteral("Gibt es nicht"));
    page()->ButBusylightAnruf->click();
    QCOMPARE(prompter.texts(),
             QStringList{"Das Busylight-Profil \"Gibt es nicht\" gibt es nicht."});
    prompter.clear();
    page()->CBBLProfilCall->setCurrentText(QStringLiteral("BL_Blinken_Gelb_Rot"));
    // Switched off by the user: the light is closed and the panel is empty; the line states
    // leave it alone.
    page()->CBBusylight->click();
    // The panel has to be empty directly after the click, without a turn of the event loop.
    QVERIFY(window->findChild<CallStatusBar*>()->panel(2).text.isEmpty());
    const int before = lights->writes(QStringLiteral("light")).size();
    sim->incomingCall(0, QStringLiteral("4711"));
    // That nothing happens cannot be awaited with QTRY_COMPARE, which would succeed at once. The
    // fixed 50 ms give the call's events time to cause an unwanted write.
    QTest::qWait(50);
    QCOMPARE(lights->writes(QStringLiteral("light")).size(), before);
    page()->CBBusylight->click();
    QTRY_COMPARE(window->findChild<CallStatusBar*>()->panel(2).text,
                 QStringLiteral("Busylight USB[0]"));
    // "..." plays the incoming-call profile.
    page()->ButBusylightAnruf->click();
    QCOMPARE(played().last(), QStringLiteral("BL_Blinken_Gelb_Rot"));
}

void TstMainFormLight::profileListsAreReadWhenTheyDropDown() {
    // The row is written straight to the table, past the program, so the combo box can know it
    // only by reading the table when it drops down.
    rig->program().dataModule().DatabasePD().exec(
        QStringLiteral("INSERT INTO Lumisig (Profile) VALUES ('Anruf rot')"));
    ProfileComboBox* combo = page()->CBBLProfilConnect;
    combo->showPopup();
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    combo->hidePopup();
    QCOMPARE(items,
             QStringList({"Anruf rot", "BL_Blinken_Gelb_Rot", "BL_Leuchten_Gelb", "BL_OFF"}));
    // Refilling the list must not change the chosen profile, although a new entry now stands
    // first.
    QCOMPARE(combo->currentText(), QStringLiteral("BL_Leuchten_Gelb"));
    // "Eigenschaften" on the "Busylight" page opens the editor, also with the light switched
    // off; the end of the program closes it.
    page()->CBBusylight->setChecked(false);
    form->PCSettings->setCurrentWidget(page());
    form->ButEigenschaften->click();
    // QPointer becomes null when the widget is destroyed. The last check depends on it, as a plain
    // pointer would dangle.
    QPointer<QWidget> editor;
    // The editor is a window of its own, so it is looked up among the top-level widgets by object
    // name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("DFBusyLight"))
            editor = w;
    QVERIFY(editor && editor->isVisible());
    rig->program().shutdown();
    QVERIFY(!editor);
}

QTEST_MAIN(TstMainFormLight)
#include "tst_mainformlight.moc"
