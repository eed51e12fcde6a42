#include "app/CommandLine.h"
#include "app/CredentialStore.h"
#include "app/DataStoreBridge.h"
#include "app/SingleInstance.h"
#include "app/UnixSignals.h"
#include "app/mainform/TMainForm.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "data/TDMDbIsam.h"
#include "links/DeviceLinks.h"
#include "widgets/GuiWaitCursor.h"
#include "widgets/QtPrompter.h"
#include "widgets/Styles.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>

using namespace qvn;

namespace {
void setIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Holmbrek"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVIN_VERSION));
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
    if (arguments.value(0).startsWith(QLatin1String("--"))) {
        QCoreApplication tool(argc, argv);
        setIdentity();
        if (const auto exitCode = runCommandLineTool(arguments))
            return *exitCode;
    }

    // A second copy hands its arguments, joined without separators, to the running one.
    SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        SingleInstance::handOver(arguments.join(QString()));
        return 1;
    }

    QApplication app(argc, argv);
    setIdentity();
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvin"));
    QApplication::setQuitOnLastWindowClosed(false);
    QtPrompter dialogs;
    setPrompter(&dialogs);
    GuiWaitCursor waitCursor;
    setWaitCursorHook(&waitCursor);
    int exitCode = 0;
    const bool started = guarded([&] {
        applyStyle(DefaultStyleName);
        KeychainCredentialStore credentials;
        TDMDbIsam dataModule;
        DataStoreBridge dataStore(dataModule);
        TMainForm mainForm(credentials, &dataStore, &instance);
        dataModule.setSettings(&mainForm.settings());
        mainForm.setJournal(&dataModule);
        QObject::connect(&dataModule, &TDMDbIsam::preparationFinished, &mainForm,
                         &TMainForm::dataStorePrepared);
        DeviceLinks& links = mainForm.deviceLinks();
        TCallWindowForm callWindow(links, mainForm.settings(), &dataModule);
        mainForm.setCallWindow(&callWindow);
        QObject::connect(&instance, &SingleInstance::dialRequested, &links,
                         qOverload<const QString&>(&DeviceLinks::dial));
        QObject::connect(&instance, &SingleInstance::raiseRequested, &mainForm,
                         &TMainForm::showCallWindow);
        UnixSignals signals;
        QObject::connect(&signals, &UnixSignals::terminationRequested, &mainForm, &TMainForm::quit);
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm, &TMainForm::quit);
        mainForm.creationEvent();
        // A termination request can arrive while a start-up message is still open, before the
        // event loop runs: then the program has already shut down.
        if (mainForm.isShutDown())
            return;
        if (!mainForm.findChild<QCheckBox*>(QStringLiteral("CBRunMinimized"))->isChecked())
            callWindow.show();
        // At a first start the settings window waits for the set-up: it stays in front.
        if (mainForm.isVisible())
            mainForm.showSettings();
        exitCode = app.exec();
    });
    return started ? exitCode : 1;
}
