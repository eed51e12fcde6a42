#include "DataModuleFixture.h"
#include "JournalRows.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/CredentialStore.h"
#include "app/DevicePageBinding.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageDevice.h"
#include "app/settings/PageLocalSettings.h"
#include "app/settings/PageUserSettings.h"
#include "callwindow/TCallWindowForm.h"
#include "links/DeviceLink.h"
#include "links/DeviceLinks.h"
#include "links/LinkDebugWindow.h"
#include "links/TDFMsgTim.h"
#include "links/desk/TFLinkDesk.h"
#include "links/stap/TFLinkStap.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/desk/SipMessage.h"
#include "telephony/line/ThbTapiLine.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace qvn;
using namespace qvn::test;

namespace {
enum { Tapi = 0, Stap = 1, UaCsta = 2 };

// The controller with its call window, over a simulated telephone system.
struct Controller {
    MemoryCredentialStore credentials;
    TMainForm form{credentials, nullptr, nullptr};
    TCallWindowForm callWindow{form.deviceLinks(), form.settings()};

    Controller() {
        form.setCallWindow(&callWindow);
        form.deviceLinks().tapiLineListWaitMs = 0;
        form.deviceLinks().tapiLineChangeWaitMs = 0;
        settingsPage<PageUserSettings>(form)->CBFirstStartup->setChecked(false);
    }
    void choose(int device) {
        settingsPage<PageDevice>(form)->CBDeviceSteuerung->setCurrentIndex(device);
        form.findChild<DevicePageBinding*>()->deviceChosen();
    }
    // The user picks a line from the list, which opens it.
    void pickLine(int index) {
        settingsPage<PageDevice>(form)->CBTapiLine->setCurrentIndex(index);
        form.deviceLinks().changeTapiLine();
    }
    // Runs one tick of the activation timer.
    void tick() {
        QSignalSpy ticked(form.deviceLinks().TimActivateDevice, &QTimer::timeout);
        form.deviceLinks().TimActivateDevice->start(0);
        QVERIFY(ticked.wait(5000));
    }
    QCheckBox* box(const char* name) { return form.findChild<QCheckBox*>(name); }
    TFLinkTapi* tapi() { return form.deviceLinks().tapi(); }
};

struct ProviderScope {
    SimulatedTelephonyService sim;
    explicit ProviderScope(const QStringList& lines)
        : sim(lines) {
        setTelephonyProvider(&sim);
    }
    ~ProviderScope() { setTelephonyProvider(nullptr); }
};

QString freePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return QString::number(probe.localPort());
}
} // namespace

class TstDevicePage : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private Q_SLOTS:
    void init() { prompter.clear(); }
    void activationRetriesWhileNoLineIsListed();
    void deviceChangeSwitchesLinksAndTabs();
    void stapButtonsOpenAndCloseThePort();
    void debugBoxesShowTheLinkWindowBesideTheSettings();
    void restoredLineIsChosenWhenTheLinesArrive();
    void tapiCallsReachTheJournal();
    void pickupHandsTheExtensionToTheLineUntranslated();
    void autoForwardIsOffWhileTheProgramRuns();
    void deskPhoneSubscribesWithWhatTheUserTyped();
};

// Three silent failures, then the notice with the result -1; every retry after 5 s. A line
// that appears is opened by the next tick and ends the retries.
void TstDevicePage::activationRetriesWhileNoLineIsListed() {
    ProviderScope provider({});
    Controller c;
    c.choose(Tapi);
    QVERIFY(c.tapi());
    for (int failure = 1; failure <= 3; ++failure) {
        c.tick();
        QCOMPARE(c.form.deviceLinks().tapiActivationFailures, failure);
        QVERIFY(!c.form.deviceLinks().DFMsgTim);
        QVERIFY(c.form.deviceLinks().TimActivateDevice->isActive());
        QCOMPARE(c.form.deviceLinks().TimActivateDevice->interval(), 5000);
    }
    c.tick();
    QCOMPARE(c.form.deviceLinks().tapiActivationFailures, 4);
    QPointer<TDFMsgTim> notice = c.form.deviceLinks().DFMsgTim;
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->windowTitle(), QString("Hinweis"));
    QCOMPARE(notice->Lab1->text(), QString("Ihr TAPI-Device ist derzeit nicht verfügbar[-1]"));
    QCOMPARE(notice->Lab2->text(), QString("AutoConnect erfolgt in 5 Sekunden ..."));
    QCOMPARE(c.form.deviceLinks().TimActivateDevice->interval(), 5000);

    // The next tick closes the notice; failing again it opens a new one.
    c.tick();
    QTRY_VERIFY(!notice);
    QCOMPARE(c.form.deviceLinks().tapiActivationFailures, 5);
    QVERIFY(c.form.deviceLinks().DFMsgTim);

    provider.sim.addLine(QStringLiteral("Nebenstelle 203"));
    QTRY_COMPARE(settingsPage<PageDevice>(c.form)->CBTapiLine->count(), 1);
    c.tick();
    QCOMPARE(c.form.deviceLinks().tapiActivationFailures, 5);
    QVERIFY(!c.form.deviceLinks().DFMsgTim);
    QVERIFY(!c.form.deviceLinks().TimActivateDevice->isActive());
    QVERIFY(c.tapi()->isDeviceActive());
    QCOMPARE(c.tapi()->deviceName(), QString("Nebenstelle 203"));
    QCOMPARE(prompter.texts(), QStringList());
}

void TstDevicePage::deviceChangeSwitchesLinksAndTabs() {
    ProviderScope provider(SimulatedTelephonyService::defaultLineNames());
    Controller c;
    QTabWidget* tabs = settingsPage<PageDevice>(c.form)->PCDevice;
    QComboBox* lines = settingsPage<PageDevice>(c.form)->CBTapiLine;
    c.form.show();
    c.form.PCSettings->setCurrentWidget(settingsPage<PageDevice>(c.form));
    c.choose(Tapi);
    // The new link lists the lines and drops the list down; no line opens before one is picked.
    QCOMPARE(lines->count(), 2);
    QCOMPARE(lines->currentIndex(), -1);
    QVERIFY(!c.tapi()->isDeviceActive());
    QTRY_VERIFY(lines->view()->isVisible());
    lines->hidePopup();
    lines->setCurrentIndex(1);
    QSignalSpy online(c.tapi(), &DeviceLink::onlineChanged);
    Q_EMIT lines->activated(1);
    QVERIFY(c.tapi()->isDeviceActive());
    QCOMPARE(c.tapi()->deviceName(), QString("Nebenstelle 202"));
    QCOMPARE(online.last().first().toBool(), true);

    QPointer<DeviceLink> tapi = c.form.deviceLinks().tapi();
    QSignalSpy changed(&c.form.deviceLinks(), &DeviceLinks::linksChanged);
    c.choose(Stap);
    QVERIFY(!tapi);
    QVERIFY(!c.form.deviceLinks().tapi());
    QVERIFY(c.form.deviceLinks().stap());
    QCOMPARE(tabs->currentIndex(), int(Stap));
    QVERIFY(!tabs->isTabEnabled(Tapi) && !tabs->isTabEnabled(UaCsta));
    QCOMPARE(changed.size(), 1);

    c.choose(UaCsta);
    // A closed STAP port keeps its link; the desk phone is watched only, and a dial says so.
    QVERIFY(!c.form.deviceLinks().tapi());
    QVERIFY(c.form.deviceLinks().desk());
    QCOMPARE(tabs->currentIndex(), int(UaCsta));
    c.form.deviceLinks().dial(QStringLiteral("205"), deviceChoiceFromIndex(UaCsta));
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.texts().first().startsWith(TFLinkDesk::notDrivableHint()));
    prompter.clear();

    // Back to TAPI with a listed line: the line of the settings is opened at once.
    c.choose(Tapi);
    QVERIFY(!c.form.deviceLinks().stap());
    QVERIFY(c.tapi()->isDeviceActive());
    QCOMPARE(c.tapi()->deviceName(), QString("Nebenstelle 202"));
}

void TstDevicePage::stapButtonsOpenAndCloseThePort() {
    ProviderScope provider({});
    Controller c;
    PageDevice* page = settingsPage<PageDevice>(c.form);
    page->ButStapOpen->click(); // no link: nothing
    QCOMPARE(prompter.texts(), QStringList());
    c.choose(Stap);
    page->EdiHost->clear();
    page->ButStapOpen->click();
    QCOMPARE(prompter.texts(), QStringList{"Bitte 'Host' und 'Port' angeben!"});
    QCOMPARE(prompter.shown.first().caption, QString("Info"));
    QVERIFY(!c.form.deviceLinks().stap()->isDeviceActive());

    page->EdiHost->setText(QStringLiteral("127.0.0.1"));
    page->EdiPort->setText(freePort());
    page->ButStapOpen->click();
    QVERIFY(c.form.deviceLinks().stap()->isDeviceActive());
    page->ButStapClose->click();
    QVERIFY(!c.form.deviceLinks().stap()->isDeviceActive());
}

void TstDevicePage::debugBoxesShowTheLinkWindowBesideTheSettings() {
    ProviderScope provider({});
    Controller c;
    c.form.show();
    c.choose(Stap);
    QCheckBox* stapBox = c.box("CBDebugDeviceStap");
    stapBox->setChecked(true);
    LinkDebugWindow* log = c.form.findChild<DevicePageBinding*>()->debugWindow(LinkKind::Stap);
    QVERIFY(log && log->isVisible());
    QCOMPARE(log->windowTitle(), QString("Link: STAP"));
    // beside the settings window where the screen has room, else moved onto it
    const QRect area = c.form.screen()->availableGeometry();
    const QPoint beside(c.form.frameGeometry().right() + 3, c.form.frameGeometry().top());
    QVERIFY(area.contains(log->frameGeometry()));
    if (area.contains(QRect(beside, log->frameGeometry().size())))
        QCOMPARE(log->pos(), beside);
    // Closing the settings window leaves the debug window as it is.
    c.form.close();
    QVERIFY(stapBox->isChecked() && log->isVisible());
    log->close();
    QVERIFY(!stapBox->isChecked());

    stapBox->setChecked(true);
    c.choose(UaCsta); // a device change unchecks the boxes
    QVERIFY(!stapBox->isChecked());
    QVERIFY(!log->isVisible());

    c.choose(Tapi);   // frees the STAP link
    c.choose(UaCsta); // frees the TAPI link: no link is left
    QVERIFY(!c.form.deviceLinks().stap() && !c.form.deviceLinks().tapi());
    stapBox->setChecked(true);
    QVERIFY(!stapBox->isChecked());
    QCheckBox* tapiBox = c.box("CBDebugDeviceTapi");
    tapiBox->setChecked(true);
    QVERIFY(tapiBox->isChecked()); // stays checked without effect
}

// The line index restored before any line was listed is applied when the link lists them; a
// filled list stays as it is.
void TstDevicePage::restoredLineIsChosenWhenTheLinesArrive() {
    ProviderScope provider(SimulatedTelephonyService::defaultLineNames());
    Controller c;
    QComboBox* lines = settingsPage<PageDevice>(c.form)->CBTapiLine;
    lines->setProperty("qvnPendingItemIndex", 1);
    c.choose(Tapi);
    QCOMPARE(lines->count(), 2);
    QCOMPARE(lines->currentIndex(), 1);
    settingsPage<PageDevice>(c.form)->showTapiLines({QStringLiteral("Nebenstelle 209")});
    QCOMPARE(lines->count(), 2);
}

// An incoming call and an outgoing call dialed with DialViaDevice, each to its end.
void TstDevicePage::tapiCallsReachTheJournal() {
    ProviderScope provider(SimulatedTelephonyService::defaultLineNames());
    DataModuleFixture data;
    QVERIFY(data.open());
    Controller c;
    c.form.setJournal(&data.dm);
    c.choose(Tapi);
    settingsPage<PageDevice>(c.form)->CBTapiLine->setCurrentIndex(0);
    c.form.deviceLinks().changeTapiLine();
    QVERIFY(c.tapi()->isDeviceActive());
    const auto journal = [&data](const QString& expr) {
        return journalRows(data.dm, expr);
    };

    const quint32 incoming = provider.sim.incomingCall(0, "0221 4711", "Anna");
    QTRY_COMPARE(journal("Richtung || '|' || CallerID || '|' || Name"),
                 QStringList{"kom|02214711|Anna"});
    provider.sim.farEndHangup(incoming);
    QTRY_COMPARE(journal("Disconnect IS NOT NULL AND Connect IS NULL"), QStringList{"1"});

    c.form.deviceLinks().dial(QStringLiteral("202"), deviceChoiceFromIndex(Tapi));
    QTRY_COMPARE(provider.sim.calls().size(), 1);
    const quint32 outgoing = provider.sim.calls().first().callId;
    QTRY_COMPARE(journal("Richtung || '|' || CalledID || '|' || (Connect IS NULL)"),
                 (QStringList{"geh|202|1", "kom|201|1"}));
    provider.sim.farEndAnswer(outgoing);
    QTRY_COMPARE(journal("Richtung || '|' || (Connect IS NULL)"), (QStringList{"geh|0", "kom|1"}));
    provider.sim.farEndHangup(outgoing);
    QTRY_COMPARE(
        journal("Richtung || '|' || (Dauer IS NOT NULL) || '|' || (ifnull(DauerSek, -1) >= 0)"),
        (QStringList{"geh|1|1", "kom|0|0"}));

    // An external number (here as a SIP URI from a second start) goes out with the outside-line
    // digit and is journaled without it; the URI's encoding, host and port are no digits of it.
    c.form.deviceLinks().dial(QStringLiteral("sip:0221%201234567@pbx.example.com:5060"),
                              deviceChoiceFromIndex(Tapi));
    QTRY_COMPARE(provider.sim.calls().size(), 1);
    QCOMPARE(provider.sim.calls().first().called.address, QStringLiteral("002211234567"));
    QTRY_COMPARE(journal("CalledID"), (QStringList{"02211234567", "201", "202"}));
    QCOMPARE(prompter.exceptions(), QStringList());
}

// An extension is a number of the own telephone system: with three digits to the outside line,
// the translation would make 0202 of the extension 202.
void TstDevicePage::pickupHandsTheExtensionToTheLineUntranslated() {
    ProviderScope provider(SimulatedTelephonyService::defaultLineNames());
    Controller c;
    c.choose(Tapi);
    c.pickLine(0);
    settingsPage<PageLocalSettings>(c.form)->EdiAnzahlZiffern->setText(QStringLiteral("3"));
    const quint32 ringing = provider.sim.incomingCall(1, QStringLiteral("0221 4711"));
    const LineId own = provider.sim.lines().first().id;
    c.form.deviceLinks().pickup(QStringLiteral("202"), deviceChoiceFromIndex(Tapi));
    QCOMPARE(prompter.exceptions(), QStringList());
    const std::optional<CallSnapshot> picked = provider.sim.callById(ringing);
    QVERIFY(picked);
    QCOMPARE(picked->line, own);
}

// "Mit starten / beenden der Applikation automatisch aktivieren / deaktivieren": the line opens
// only after the late start-up here, and still gets its forwarding switched off; at the end
// the forwarding goes to the settings' destination.
void TstDevicePage::autoForwardIsOffWhileTheProgramRuns() {
    ProviderScope provider(SimulatedTelephonyService::defaultLineNames());
    const LineId line = provider.sim.lines().first().id;
    provider.sim.forwardTo(line, 0, QStringLiteral("0221555"));
    Controller c;
    settingsPage<PageUserSettings>(c.form)->CBAutoForward->setChecked(true);
    settingsPage<PageUserSettings>(c.form)->EdiForward->setText(QStringLiteral("0221999"));
    c.choose(Tapi);
    QSignalSpy lateStartUp(&c.form, &TMainForm::lateStartUpDone);
    c.form.TimAfterInitApp->start(0);
    QVERIFY(lateStartUp.wait(5000));
    QCOMPARE(provider.sim.forwardList(line, 0).size(), 1);
    c.pickLine(0);
    QTRY_VERIFY(provider.sim.forwardList(line, 0).isEmpty());

    c.form.shutdown();
    const QList<ForwardEntry> atEnd = provider.sim.forwardList(line, 0);
    QCOMPARE(atEnd.size(), 1);
    QCOMPARE(atEnd.first().destAddress, QString("0221999"));
    QCOMPARE(prompter.exceptions(), QStringList());
}

// The uaCSTA tab as the user fills it: "Verbinden" subscribes at the typed telephone system
// for the typed extension, with the typed password; without an address it says what is missing.
void TstDevicePage::deskPhoneSubscribesWithWhatTheUserTyped() {
    QUdpSocket pbx;
    QVERIFY(pbx.bind(QHostAddress::LocalHost, 0));
    Controller c;
    c.choose(UaCsta);
    QVERIFY(c.form.deviceLinks().desk());
    PageDevice* page = settingsPage<PageDevice>(c.form);
    page->ButDeskConnect->click();
    QCOMPARE(prompter.texts(), QStringList{"Bitte 'Telefonanlage' und 'Nebenstelle' angeben!"});

    page->EdiDeskServer->setText(QStringLiteral("127.0.0.1:%1").arg(pbx.localPort()));
    page->EdiDeskExtension->setText(QStringLiteral("2001"));
    page->EdiDeskPasswort->setText(QStringLiteral("geheim"));
    page->ButDeskConnect->click();
    QVERIFY(pbx.waitForReadyRead(3000));
    const auto subscribe = parseSipMessage(pbx.receiveDatagram().data());
    QVERIFY(subscribe);
    QCOMPARE(subscribe->method, QString("SUBSCRIBE"));
    QCOMPARE(subscribe->uri, QString("sip:2001@127.0.0.1"));
    QCOMPARE(subscribe->header("Event"), QString("dialog"));
    QCOMPARE(c.form.settings().deskPhone().password, QString("geheim"));
    QCOMPARE(prompter.texts().size(), 1);
}

QTEST_MAIN(TstDevicePage)
#include "tst_devicepage.moc"
