// The controller's side of the softphone: created, registered and freed with the device choice
// and the second-device box, the SIP tab's buttons, dialing on the SIP device.
#include "FakeSipClient.h"
#include "ProgramRig.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/mainform/TMainForm.h"
#include "app/settings/PageAudio.h"
#include "app/settings/PageDevice.h"
#include "links/DeviceLinks.h"
#include "links/sip/TFLinkSip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {
// An unscoped enum, so the names convert to the int that choose() and deviceChoiceFromIndex()
// take.
enum { Stap = ProgramRig::Stap, Sip = ProgramRig::Sip };
}

// Tests the softphone through a fake client that logs each call as a line of text. A test chooses
// devices or clicks buttons and then reads the log through operations().
class TstMainFormSip : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    std::unique_ptr<ProgramRig> rig;
    TMainForm* form = nullptr;

    void choose(int device) { rig->chooseDevice(device); }
    void clickSecondDevice(bool checked) { rig->clickSecondDevice(checked); }
    // Needs an existing softphone, since sip() is null without one. The cast holds because init()
    // makes the factory return nothing but FakeSipClient.
    QStringList operations() const {
        return static_cast<FakeSipClient&>(form->deviceLinks().sip()->client()).operations;
    }

private Q_SLOTS:
    void init() {
        prompter.clear();
        rig = std::make_unique<ProgramRig>(prompter);
        form = &rig->form();
        // Set before any test chooses SIP, because the client is made together with the softphone.
        // Each softphone gets a new fake with an empty log.
        form->deviceLinks().makeSipClient = [] {
            return std::make_unique<FakeSipClient>();
        };
        QVERIFY(rig->start());
        QCOMPARE(prompter.exceptions(), QStringList());
        // the start-up's hints (no global hotkeys on this desktop) are not the tests' boxes
        prompter.clear();
        // The account is entered before SIP is chosen, since choosing it registers at once with
        // these values.
        rig->enterSipAccount(QStringLiteral("pbx.example"), QStringLiteral("2001"),
                             QStringLiteral("geheim"));
    }
    void cleanup() {
        // The program is ended before the check, so exceptions raised during its shutdown count
        // too.
        rig.reset();
        QCOMPARE(prompter.exceptions(), QStringList());
    }

    void sipDeviceCreatesRegistersDialsAndIsFreedOnChange() {
        QSignalSpy changed(&form->deviceLinks(), &DeviceLinks::linksChanged);
        choose(Sip);
        TFLinkSip* sip = form->deviceLinks().sip();
        QVERIFY(sip);
        QCOMPARE(changed.size(), 1);
        // The order matters: the client is switched on before it registers.
        QCOMPARE(operations(), QStringList({"Active on", "Register 2001@pbx.example"}));
        QCOMPARE(sip->client().Password(), QString("geheim"));
        // With SIP as the chosen device, the box for a second device has no purpose and is hidden.
        QVERIFY(settingsPage<PageDevice>(form)->CBSip->isHidden());
        // The audio page offers the client's devices after "Default".
        QComboBox* speakers = settingsPage<PageAudio>(form)->CBWaveOutDevice;
        QCOMPARE(speakers->itemText(0), QString("Default"));
        // "Default" plus the two speakers of the fake client.
        QCOMPARE(speakers->count(), 3);
        QCOMPARE(speakers->itemText(1), QString("Lautsprecher A"));
        QCOMPARE(settingsPage<PageAudio>(form)->CBWaveInDevice->itemText(2), QString("Mikrofon B"));
        QCOMPARE(settingsPage<PageAudio>(form)->CBWaveRingDevice->itemText(1),
                 QString("Lautsprecher A"));

        // The "tel:" prefix is dropped on the way: the client is asked to call "4711".
        form->deviceLinks().dial(QStringLiteral("tel:4711"), deviceChoiceFromIndex(Sip));
        QCOMPARE(operations().last(), QString("Call 1 4711 -1 -1"));
        QVERIFY(sip->lineCall(0));

        settingsPage<PageDevice>(form)->ButSipUnregister->click();
        QVERIFY(operations().contains("UnRegister"));
        // Unregistering also switches the client off, and it does so last.
        QCOMPARE(operations().last(), QString("Active off"));
        settingsPage<PageDevice>(form)->ButSipRegister->click();
        QCOMPARE(operations().last(), QString("Register 2001@pbx.example"));

        // Choosing SIP again keeps the running softphone.
        choose(Sip);
        // The same pointer means that the softphone was not freed and built again, which would end
        // its calls.
        QCOMPARE(form->deviceLinks().sip(), sip);
        choose(Stap);
        // From here on the local pointer sip is stale and must not be used.
        QVERIFY(!form->deviceLinks().sip());
        QVERIFY(!settingsPage<PageDevice>(form)->CBSip->isHidden() &&
                !settingsPage<PageDevice>(form)->CBSip->isChecked());
    }

    void registerWithoutServerOrSoftphoneSaysSo() {
        const QString softphoneOff = QStringLiteral(
            "Das Softphone ist nicht aktiv.\nBitte wählen Sie die Steuerungsart \"SIP [VOIP]\" "
            "oder \"als weiteres Device aktivieren\".");
        PageDevice* page = settingsPage<PageDevice>(form);
        choose(Stap);
        page->ButSipRegister->click();
        page->ButSipUnregister->click();
        // Two equal messages, one for each button.
        QCOMPARE(prompter.texts(), QStringList(2, softphoneOff));

        prompter.clear();
        // The server is cleared before SIP is chosen, so that choosing it cannot register either.
        page->EdiSipServer->clear();
        choose(Sip);
        page->ButSipRegister->click();
        QCOMPARE(prompter.texts(), QStringList{"Bitte 'SIP-Server' angeben!"});
        // The joined log is searched for a part of the text, so an "UnRegister" would be found as
        // well.
        QVERIFY(!operations().join(' ').contains("Register"));
    }

    void secondDeviceFollowsTheBox() {
        choose(Stap);
        QSignalSpy changed(&form->deviceLinks(), &DeviceLinks::linksChanged);
        clickSecondDevice(true);
        // With the box ticked both links exist side by side, and the softphone is registered
        // without a further click.
        QVERIFY(form->deviceLinks().sip() && form->deviceLinks().stap());
        QVERIFY(form->deviceLinks().sip()->registered());
        QCOMPARE(changed.size(), 1);
        // The STAP device dials on STAP, not on the softphone.
        form->deviceLinks().dial(QStringLiteral("4711"), deviceChoiceFromIndex(Stap));
        QVERIFY(operations().filter("Call").isEmpty());
        clickSecondDevice(false);
        QVERIFY(!form->deviceLinks().sip());
        // Adding and removing the second device each give one signal, so listeners update once per
        // change.
        QCOMPARE(changed.size(), 2);
        // As the chosen device the softphone ignores the box.
        choose(Sip);
        TFLinkSip* sip = form->deviceLinks().sip();
        // Clearing the box frees the softphone only while another device is chosen; here SIP
        // itself is the device, so it stays.
        clickSecondDevice(false);
        QCOMPARE(form->deviceLinks().sip(), sip);
    }
};

QTEST_MAIN(TstMainFormSip)
#include "tst_mainformsip.moc"
