// The controller's side of the softphone: created, registered and freed with the device choice
// and the second-device box, the SIP tab's buttons, dialing on the SIP device.
#include "ScriptedPrompter.h"

#include "core/CredentialStore.h"
#include "core/mainform/TMainForm.h"
#include "core/settings/PageAudio.h"
#include "core/settings/PageDevice.h"
#include "links/sip/FakeSipClient.h"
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
// The two values serve both as index into the device combo box and as the device argument of
// DialViaDevice, so they have to match the order of the entries in that box.
enum { Stap = 1, Sip = 3 };
}

class TstMainFormSip : public QObject {
    Q_OBJECT
    MemoryCredentialStore credentials;
    ScriptedPrompter prompter;
    std::unique_ptr<TMainForm> form;

    // Runs the change handler directly after setting the index, so it also runs when the index
    // stays the same, as in the repeated choose(Sip) below.
    void choose(int device) {
        form->pageDevice->CBDeviceSteuerung->setCurrentIndex(device);
        form->CBDeviceSteuerungChange();
    }
    // setChecked alone does not emit clicked, so the signal is emitted by hand once the box has
    // its new state.
    void clickSecondDevice(bool checked) {
        form->pageDevice->CBSip->setChecked(checked);
        Q_EMIT form->pageDevice->CBSip->clicked(checked);
    }
    // The cast holds because init() makes the factory return a FakeSipClient. A softphone must
    // exist at the time of the call, since linkSip() is dereferenced without a check.
    QStringList operations() const {
        return static_cast<FakeSipClient&>(form->linkSip()->client()).operations;
    }

private Q_SLOTS:
    void init() {
        prompter.clear();
        form = std::make_unique<TMainForm>(credentials, nullptr, nullptr);
        // Has to be in place before a test chooses a device, because the softphone takes its
        // client from this factory.
        form->makeSipClient = [] {
            return std::make_unique<FakeSipClient>();
        };
        PageDevice* page = form->pageDevice;
        page->EdiSipServer->setText(QStringLiteral("pbx.example"));
        page->EdiSipUser->setText(QStringLiteral("2001"));
        page->EdiSipPasswort->setText(QStringLiteral("geheim"));
    }
    void cleanup() {
        // The form goes first, so that an exception box shown during its destruction is still
        // counted by the check that follows.
        form.reset();
        QCOMPARE(prompter.exceptions(), QStringList());
    }

    void sipDeviceCreatesRegistersDialsAndIsFreedOnChange() {
        QSignalSpy changed(form.get(), &TMainForm::deviceLinksChanged);
        choose(Sip);
        TFLinkSip* sip = form->linkSip();
        QVERIFY(sip);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(operations(), QStringList({"Active on", "Register 2001@pbx.example"}));
        QCOMPARE(sip->client().Password(), QString("geheim"));
        QVERIFY(form->pageDevice->CBSip->isHidden());
        // The audio page offers the client's devices after "Default".
        QComboBox* speakers = form->pageAudio->CBWaveOutDevice;
        QCOMPARE(speakers->itemText(0), QString("Default"));
        QCOMPARE(speakers->count(), 3);
        QCOMPARE(speakers->itemText(1), QString("Lautsprecher A"));
        QCOMPARE(form->pageAudio->CBWaveInDevice->itemText(2), QString("Mikrofon B"));

        form->DialViaDevice(QStringLiteral("tel:4711"), Sip);
        // The "tel:" prefix is gone by the time the client is asked to call.
        QCOMPARE(operations().last(), QString("Call 1 4711 -1 -1"));
        QVERIFY(sip->lineCall(0));

        form->pageDevice->ButSipUnregister->click();
        QVERIFY(operations().contains("UnRegister"));
        QCOMPARE(operations().last(), QString("Active off"));
        form->pageDevice->ButSipRegister->click();
        QCOMPARE(operations().last(), QString("Register 2001@pbx.example"));

        // Choosing SIP again keeps the running softphone.
        choose(Sip);
        // Comparing the pointer shows that the object itself was kept; a softphone freed and built
        // anew could also be registered and look the same.
        QCOMPARE(form->linkSip(), sip);
        choose(Stap);
        QVERIFY(!form->FLinkSip);
        QVERIFY(!form->pageDevice->CBSip->isHidden() && !form->pageDevice->CBSip->isChecked());
    }

    void secondDeviceFollowsTheBox() {
        choose(Stap);
        QSignalSpy changed(form.get(), &TMainForm::deviceLinksChanged);
        clickSecondDevice(true);
        QVERIFY(form->linkSip() && form->FLinkStap);
        QVERIFY(form->linkSip()->registered());
        QCOMPARE(changed.size(), 1);
        // The STAP device dials on STAP, not on the softphone.
        form->DialViaDevice(QStringLiteral("4711"), Stap);
        QVERIFY(operations().filter("Call").isEmpty());
        clickSecondDevice(false);
        QVERIFY(!form->FLinkSip);
        // One signal for creating the second device and one for freeing it.
        QCOMPARE(changed.size(), 2);
        // As the chosen device the softphone ignores the box.
        choose(Sip);
        TFLinkSip* sip = form->linkSip();
        clickSecondDevice(false);
        QCOMPARE(form->linkSip(), sip);
    }
};

QTEST_MAIN(TstMainFormSip)
#include "tst_mainformsip.moc"
