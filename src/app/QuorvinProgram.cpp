#include "app/QuorvinProgram.h"

#include "app/CredentialSecrets.h"
#include "app/CredentialStore.h"
#include "app/DataStoreBridge.h"
#include "app/SelfCheck.h"
#include "app/SingleInstance.h"
#include "app/UnixSignals.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PagePhonebook.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "data/TDMDbIsam.h"
#include "links/DeviceLinks.h"
#include "phonebooks/OutsidePhonebooks.h"
#include "widgets/Styles.h"
#include "widgets/TDFRLogIn.h"

#include <QCheckBox>
#include <QGuiApplication>

namespace qvn {

Q_LOGGING_CATEGORY(lcApp, "qvn.app", QtInfoMsg)

namespace {
std::optional<DbsLogIn> askDbsLogIn() {
    const auto login = TDFRLogIn::askForLogIn();
    if (!login)
        return std::nullopt;
    return DbsLogIn{login->user, login->password};
}
} // namespace

QuorvinProgram::QuorvinProgram(SingleInstance* instance, CredentialStore* credentials) {
    qCDebug(lcApp) << "building the program";
    applyStyle(DefaultStyleName);
    if (!credentials) {
        m_ownCredentials = std::make_unique<KeychainCredentialStore>();
        credentials = m_ownCredentials.get();
    }
    m_credentials = credentials;
    m_dataModule = std::make_unique<TDMDbIsam>();
    m_phonebookSecrets = std::make_unique<CredentialSecrets>(*m_credentials);
    m_phonebooks =
        std::make_unique<OutsidePhonebooks>(m_dataModule->DatabasePD(), m_dataModule->Database(),
                                            m_dataModule->Memory(), m_phonebookSecrets.get());
    m_phonebooks->setLogInAsker(askDbsLogIn);
    setPhonebookConnectors(m_phonebooks.get());
    m_dataStore = std::make_unique<DataStoreBridge>(*m_dataModule);
    // The controller restores the settings and starts the data store's log-in; the databases
    // open on a later turn of the event loop.
    m_mainForm = std::make_unique<TMainForm>(*m_credentials, m_dataStore.get(), instance);
    m_dataModule->setSettings(&m_mainForm->settings());
    auto* phonebookPage = m_mainForm->findChild<PagePhonebook*>();
    phonebookPage->setLogInAsker(askDbsLogIn);
    phonebookPage->attach(*m_dataModule, m_phonebookSecrets.get());
    m_mainForm->setJournal(m_dataModule.get());
    QObject::connect(m_dataModule.get(), &TDMDbIsam::preparationFinished, m_mainForm.get(),
                     [mainForm = m_mainForm.get()] {
                         qCDebug(lcApp) << "data store prepared";
                         mainForm->dataStorePrepared();
                     });
    m_callWindow = std::make_unique<TCallWindowForm>(m_mainForm->deviceLinks(),
                                                     m_mainForm->settings(), m_dataModule.get());
    m_mainForm->setCallWindow(m_callWindow.get());
    m_mainForm->setColleagueDatabase(&m_dataModule->Database());
    QObject::connect(m_mainForm.get(), &TMainForm::lateStartUpDone, m_mainForm.get(),
                     [] { qCDebug(lcApp) << "late start-up done"; });
    if (instance)
        connectRequests(*instance);
    m_signals = std::make_unique<UnixSignals>();
    connectQuit();
    SelfCheck::startIfAsked(*m_mainForm, *m_callWindow, *m_dataModule);
    qCDebug(lcApp) << "program built";
}

QuorvinProgram::~QuorvinProgram() {
    if (phonebookConnectors() == m_phonebooks.get())
        setPhonebookConnectors(nullptr);
    qCDebug(lcApp) << "freeing the program";
}

// What another copy of the program hands over: a number to dial, a raise, the help alarm, a
// refused link.
void QuorvinProgram::connectRequests(SingleInstance& instance) {
    TMainForm* mainForm = m_mainForm.get();
    QObject::connect(&instance, &SingleInstance::dialRequested, &mainForm->deviceLinks(),
                     qOverload<const QString&>(&DeviceLinks::dial));
    QObject::connect(&instance, &SingleInstance::raiseRequested, mainForm,
                     &TMainForm::showCallWindow);
    QObject::connect(&instance, &SingleInstance::alarmRequested, mainForm,
                     &TMainForm::helpAlarmRequested);
    QObject::connect(&instance, &SingleInstance::linkRefused, mainForm,
                     [](const QString& why) { warning(why); });
}

void QuorvinProgram::connectQuit() {
    TMainForm* mainForm = m_mainForm.get();
    QObject::connect(m_signals.get(), &UnixSignals::terminationRequested, mainForm,
                     [mainForm](int signal) {
                         qCDebug(lcApp) << "termination requested by signal" << signal;
                         mainForm->quit();
                     });
    QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, mainForm, &TMainForm::quit);
    // Ends every running event loop, also those of boxes and waits, so their handlers return;
    // from then on no box opens (nothing would answer it): they go to stderr.
    QObject::connect(mainForm, &TMainForm::quitRequested, qGuiApp, [] {
        qCDebug(lcApp) << "quit: ending the event loops";
        setPrompter(nullptr);
        QCoreApplication::exit(0);
    });
}

bool QuorvinProgram::start() {
    qCDebug(lcApp) << "creation event";
    m_mainForm->creationEvent();
    // A termination request can arrive while a start-up box is still open, before the event
    // loop runs: then the program ends without running it.
    if (m_mainForm->isQuitting()) {
        qCDebug(lcApp) << "quit during start-up";
        return false;
    }
    if (!m_mainForm->findChild<QCheckBox*>(QStringLiteral("CBRunMinimized"))->isChecked())
        m_callWindow->show();
    // At a first start the settings window waits for the set-up: it stays in front.
    if (m_mainForm->isVisible())
        m_mainForm->showSettings();
    qCDebug(lcApp) << "started";
    return true;
}

void QuorvinProgram::shutdown() {
    qCDebug(lcApp) << "shutting down";
    // Outside every event loop no handler is on the stack: the shutdown may free anything.
    m_mainForm->shutdown();
    setPhonebookConnectors(nullptr);
    qCDebug(lcApp) << "shut down";
}

} // namespace qvn
