// The controller's softphone on the liblinphone client against kamailio with digest
// authentication: whichever way the softphone goes, "&Beenden", a device switch or the second
// device's box, the registrar forgets its contact at once, also when the registration ran past
// the library's check of the network.
#include "ProgramRig.h"
#include "ScriptedPrompter.h"
#include "SipTestPeers.h"

#include "app/mainform/TMainForm.h"
#include "links/DeviceLinks.h"
#include "links/sip/TFLinkSip.h"
#include "telephony/sip/LinphoneSipClient.h"

#include <QAction>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {
enum { Stap = ProgramRig::Stap, Sip = ProgramRig::Sip };
enum class Ending { Quit, SwitchToStap, SecondDeviceOff };
} // namespace

class TstMainFormSipPeers : public QObject {
    Q_OBJECT
    SipServices services;
    ScriptedPrompter prompter;
    std::unique_ptr<ProgramRig> rig;
    TMainForm* form = nullptr;

    void choose(int device) { rig->chooseDevice(device); }
    void clickSecondDevice(bool checked) { rig->clickSecondDevice(checked); }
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
        rig = std::make_unique<ProgramRig>(prompter);
        form = &rig->form();
        form->deviceLinks().makeSipClient = [] {
            return std::make_unique<LinphoneSipClient>(
                SipClientOptions{QStringLiteral("127.0.0.1"), -1, true});
        };
        QVERIFY(rig->start());
        QCOMPARE(prompter.exceptions(), QStringList());
        rig->enterSipAccount(services.server(), services.user, services.password);
    }
    void cleanup() {
        rig.reset();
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
            rig->program().shutdown();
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
