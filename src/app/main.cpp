#include "app/CommandLine.h"
#include "app/CredentialSecrets.h"
#include "app/CredentialStore.h"
#include "app/DataStoreBridge.h"
#include "app/ExitCodes.h"
#include "app/SelfCheck.h"
#include "app/ShortcutCommands.h"
#include "app/SingleInstance.h"
#include "app/UnixSignals.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PagePhonebook.h"
#include "base/DialUri.h"
#include "base/Prompter.h"
#include "base/RuntimeFolder.h"
#include "callwindow/TCallWindowForm.h"
#include "data/TDMDbIsam.h"
#include "links/DeviceLinks.h"
#include "phonebooks/OutsidePhonebooks.h"
#include "widgets/AppIcon.h"
#include "widgets/GuiWaitCursor.h"
#include "widgets/QtGermanTexts.h"
#include "widgets/QtPrompter.h"
#include "widgets/Styles.h"
#include "widgets/TDFRLogIn.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

using namespace qvn;

namespace {
constexpr int ExitHandOverLost = exitcode::HandOverLost;
constexpr int ExitCannotStart = exitcode::CannotStart;
constexpr int ExitLinkRefused = exitcode::LinkRefused;

int failWith(const QString& problem, int exitCode) {
    std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    return exitCode;
}

void setIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Holmbrek"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVIN_VERSION));
}

// A link clicked in a browser has no terminal to read stderr: on a desktop the refusal is also
// shown in a box.
int refuseLink(const QString& why, int argc, char* argv[]) {
    failWith(why, ExitLinkRefused);
    const bool desktop =
        (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) &&
        qgetenv("QT_QPA_PLATFORM") != "offscreen";
    if (desktop) {
        QApplication app(argc, argv);
        setIdentity();
        installQtGermanTexts(app);
        QApplication::setWindowIcon(appIcon());
        // The running copy's call window may stay on top: the box must not hide behind it.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warnung"), why, QMessageBox::Ok);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    }
    return ExitLinkRefused;
}

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
} // namespace

int main(int argc, char* argv[]) {
    const QStringList arguments = argumentsOf(argc, argv);
    if (arguments.value(0) == QLatin1String("--dial-selection"))
        return runDialSelection(argc, argv);
    if (arguments.value(0) == QLatin1String("--alarm"))
        return runAlarmKey();
    if (arguments.value(0).startsWith(QLatin1Char('-'))) {
        QCoreApplication tool(argc, argv);
        setIdentity();
        if (const auto exitCode = runCommandLineTool(arguments))
            return *exitCode;
    }

    if (const RuntimeFolder runtime = RuntimeFolder::find(); !runtime.isUsable())
        return failWith(runtime.problem(), ExitCannotStart);
    // A second copy hands its arguments, joined without separators, to the running one.
    SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        if (const QString problem = instance.lockProblem(); !problem.isEmpty())
            return failWith(problem, ExitCannotStart);
        const QString text = arguments.join(QString());
        if (const QString why = dialTextProblem(text); !why.isEmpty())
            return refuseLink(why, argc, argv);
        if (const QString problem = SingleInstance::handOver(text); !problem.isEmpty())
            return failWith(problem, ExitHandOverLost);
        return 0;
    }

    QApplication app(argc, argv);
    setIdentity();
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));
    QApplication::setQuitOnLastWindowClosed(false);
    installQtGermanTexts(app);
    // every window and box without an icon of its own (the light's editor, alarms, warnings)
    QApplication::setWindowIcon(appIcon());
    QtPrompter dialogs;
    setPrompter(&dialogs);
    GuiWaitCursor waitCursor;
    setWaitCursorHook(&waitCursor);
    int exitCode = 0;
    const bool started = guarded([&] {
        applyStyle(DefaultStyleName);
        KeychainCredentialStore credentials;
        TDMDbIsam dataModule;
        CredentialSecrets phonebookSecrets(credentials);
        OutsidePhonebooks phonebooks(dataModule.DatabasePD(), dataModule.Database(),
                                     dataModule.Memory(), &phonebookSecrets);
        const DbsLogInAsker askLogIn = []() -> std::optional<DbsLogIn> {
            const auto login = TDFRLogIn::askForLogIn();
            if (!login)
                return std::nullopt;
            return DbsLogIn{login->user, login->password};
        };
        phonebooks.setLogInAsker(askLogIn);
        setPhonebookConnectors(&phonebooks);
        DataStoreBridge dataStore(dataModule);
        TMainForm mainForm(credentials, &dataStore, &instance);
        dataModule.setSettings(&mainForm.settings());
        auto* phonebookPage = mainForm.findChild<PagePhonebook*>();
        phonebookPage->setLogInAsker(askLogIn);
        phonebookPage->attach(dataModule, &phonebookSecrets);
        mainForm.setJournal(&dataModule);
        QObject::connect(&dataModule, &TDMDbIsam::preparationFinished, &mainForm,
                         &TMainForm::dataStorePrepared);
        DeviceLinks& links = mainForm.deviceLinks();
        TCallWindowForm callWindow(links, mainForm.settings(), &dataModule);
        mainForm.setCallWindow(&callWindow);
        mainForm.setColleagueDatabase(&dataModule.Database());
        QObject::connect(&instance, &SingleInstance::dialRequested, &links,
                         qOverload<const QString&>(&DeviceLinks::dial));
        QObject::connect(&instance, &SingleInstance::raiseRequested, &mainForm,
                         &TMainForm::showCallWindow);
        QObject::connect(&instance, &SingleInstance::alarmRequested, &mainForm,
                         &TMainForm::helpAlarmRequested);
        QObject::connect(&instance, &SingleInstance::linkRefused, &mainForm,
                         [](const QString& why) { warning(why); });
        UnixSignals signals;
        QObject::connect(&signals, &UnixSignals::terminationRequested, &mainForm, &TMainForm::quit);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm, &TMainForm::quit);
        // Ends every running event loop, also those of boxes and waits, so their handlers return;
        // from then on no box opens (nothing would answer it): they go to stderr.
        QObject::connect(&mainForm, &TMainForm::quitRequested, &app, [] {
            setPrompter(nullptr);
            QCoreApplication::exit(0);
        });
        SelfCheck::startIfAsked(mainForm, callWindow, dataModule);
        mainForm.creationEvent();
        // A termination request can arrive while a start-up box is still open, before the event
        // loop runs: then the program ends without running it.
        if (!mainForm.isQuitting()) {
            if (!mainForm.findChild<QCheckBox*>(QStringLiteral("CBRunMinimized"))->isChecked())
                callWindow.show();
            // At a first start the settings window waits for the set-up: it stays in front.
            if (mainForm.isVisible())
                mainForm.showSettings();
            exitCode = app.exec();
        }
        // Outside every event loop no handler is on the stack: the shutdown may free anything.
        mainForm.shutdown();
        setPhonebookConnectors(nullptr);
    });
    return started ? exitCode : 1;
}
