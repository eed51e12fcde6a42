/*
 * Builds the controller and the call window over simulated telephony, and drives their controls
 * for the tests. The constructor installs the simulated provider and the fake SIP factory before
 * it chooses a device, and makes the window last. The destructor takes this down in reverse.
 */
#include "CallWindowRig.h"

#include "FakeSipClient.h"
#include "SettingsPage.h"
#include "app/DevicePageBinding.h"
#include "app/settings/PageDevice.h"
#include "app/settings/PageUserSettings.h"
#include "links/DeviceLinks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace qvn::test {

CallWindowRig::CallWindowRig(int device, Journal journal) {
    setTelephonyProvider(&sim);
    if (journal == Journal::Opened && !data.open())
        qFatal("data module did not open");
    form = std::make_unique<TMainForm>(credentials, nullptr, nullptr);
    TDMDbIsam* dataModule = journal == Journal::None ? nullptr : &data.dm;
    if (dataModule)
        form->setJournal(dataModule);
    // Set before choose(), so that a device choice needing a SIP client gets the fake one.
    form->deviceLinks().makeSipClient = [] {
        return std::make_unique<FakeSipClient>();
    };
    form->deviceLinks().tapiLineListWaitMs = 0;
    form->deviceLinks().tapiLineChangeWaitMs = 0;
    settingsPage<PageUserSettings>(form)->CBFirstStartup->setChecked(false);
    settingsPage<PageDevice>(form)->EdiSipServer->setText(QStringLiteral("pbx.example"));
    settingsPage<PageDevice>(form)->EdiSipUser->setText(QStringLiteral("2001"));
    choose(device);
    window = std::make_unique<TCallWindowForm>(form->deviceLinks(), form->settings(), dataModule);
    form->setCallWindow(window.get());
}

// The window goes first because it was built on the form's device links and settings; the provider
// is withdrawn last, while sim still exists.
CallWindowRig::~CallWindowRig() {
    window.reset();
    form.reset();
    setTelephonyProvider(nullptr);
}

// A first choice of TAPI lists the lines; the user picks the first, which opens it.
void CallWindowRig::choose(int device) {
    settingsPage<PageDevice>(form)->CBDeviceSteuerung->setCurrentIndex(device);
    form->findChild<DevicePageBinding*>()->deviceChosen();
    QComboBox* lines = settingsPage<PageDevice>(form)->CBTapiLine;
    // A line that is already selected stays as it is, so choosing Tapi again does not change the
    // line.
    if (device == Tapi && lines->currentIndex() < 0) {
        lines->setCurrentIndex(0);
        form->deviceLinks().changeTapiLine();
    }
}

void CallWindowRig::addSecondSip() {
    settingsPage<PageDevice>(form)->CBSip->setChecked(true);
    // setChecked() does not emit clicked(), so the signal is raised by hand as a user's click
    // would.
    settingsPage<PageDevice>(form)->CBSip->clicked(true);
}

bool CallWindowRig::tabShown(QWidget* tab) const {
    // For a widget that is not a page, indexOf() gives -1 and the result is false.
    auto* tabs = get<QTabWidget>("PCStatusLines");
    return tabs->isTabVisible(tabs->indexOf(tab));
}

void CallWindowRig::pressEnter() {
    QTest::keyClick(get<QLineEdit>("EdiNumberToDial"), Qt::Key_Return);
}

} // namespace qvn::test
