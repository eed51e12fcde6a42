// The controller's softphone on the liblinphone client against kamailio with digest
// authentication: whichever way the softphone goes, "&Beenden", a device switch or the second
// device's box, the registrar forgets its contact at once, also when the registration ran past
// the library's check of the network.
#include "ScriptedPrompter.h"
#include "SettingsPage.h"
#include "SipTestPeers.h"

#include "app/CredentialStore.h"
#include "app/DevicePageBinding.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageDevice.h"
#include "links/DeviceLinks.h"
#include "links/sip/TFLinkSip.h"
#include "telephony/sip/LinphoneSipClient.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {
enum { Stap = 1, Sip = 3 };
enum class Ending { Quit, SwitchToStap, SecondDeviceOff };
} // namespace

class TstMainFormSipPeers : public QObject {
    Q_OBJECT
    SipServices services;
    MemoryCredentialStore credentials;
    ScriptedPrompter prompter;
    std::unique_ptr<TMainForm> form;

    void choose(int device) {
        settingsPage<PageDevice>(form)->CBDeviceSteuerung->setCurrentIndex(device);
        form->findChild<DevicePageBinding*>()->deviceChosen();
    }
    void clickSecondDevice(bool checked) {
        settingsPage<PageDevice>(form)->CBSip->setChecked(checked);
        Q_EMIT settingsPage<PageDevice>(form)->CBSip->clicked(checked);
    }
    int contacts() {
        return int(registeredContacts(services, services.user).value_or(QStringList{"?"}).size());
    }

private Q_SLOTS:
    void initTestCase() {
        services = SipServices::fromEnvironment();
        if (!services.missing.isEmpty())
            QSKIP(qPrintable("SIP services not started, missing " + services.missing));
    }

    void init() {
        prompter.clear();
        form = std::make_unique<TMainForm>(credentials, nullptr, nullptr);
        form->deviceLinks().makeSipClient = [] {
            return std::make_unique<LinphoneSipClient>(
                SipClientOptions{QStringLiteral("127.0.0.1"), -1, true});
        };
        PageDevice* page = settingsPage<PageDevice>(form);
        page->EdiSipServer->setText(services.server());
        page->EdiSipUser->setText(services.user);
        page->EdiSipPasswort->setText(services.password);
    }
    void cleanup() {
        form.reset();
        QCOMPARE(prompter.exceptions(), QStringList());
    }

    void theRegistrarForgetsTheSoftphone_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<bool>("second");
        QTest::newRow("&Beenden") << Ending::Quit << false;
        QTest::newRow("switch to STAP") << Ending::SwitchToStap << false;
        QTest::newRow("second device off") << Ending::SecondDeviceOff << true;
    }
    void theRegistrarForgetsTheSoftphone() {
        QFETCH(Ending, ending);
        QFETCH(bool, second);
        if (second) {
            choose(Stap);
            clickSecondDevice(true);
        } else {
            choose(Sip);
        }
        QTRY_VERIFY_WITH_TIMEOUT(form->deviceLinks().sip()->registered(), 5000);
        // past the library's network check, every 5 s
        QTest::qWait(6000);
        QCOMPARE(contacts(), 1);
        switch (ending) {
        case Ending::Quit:
            // as main.cpp: the menu ends the event loops, the shutdown follows outside them
            form->findChild<QAction*>(QStringLiteral("PopUpMainBeenden"))->trigger();
            form->shutdown();
            break;
        case Ending::SwitchToStap:
            choose(Stap);
            break;
        case Ending::SecondDeviceOff:
            clickSecondDevice(false);
            break;
        }
        QVERIFY(!form->deviceLinks().sip());
        QCOMPARE(contacts(), 0);
    }
};

QTEST_MAIN(TstMainFormSipPeers)
#include "tst_mainformsippeers.moc"
