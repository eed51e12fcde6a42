// What the desktop adds to an incoming call on the simulated line: the screen-pop program and,
// while the call window is hidden, the notification whose "Annehmen" answers the call.
#include "CallWindowRig.h"
#include "FakeNotificationService.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"
#include "app/settings/PageUserSettings.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

// The notification service is shared by all tests here, while each test builds its own rig; the
// recorded lists must therefore be cleared before they are counted.
class TstIncomingCallExtras : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    FakeNotificationService notifications;

private Q_SLOTS:
    // Runs once, before any rig exists: Qt connects to the session bus on first use and keeps that
    // connection, so the address has to be in place by then.
    void initTestCase() {
        const QString problem = notifications.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // the program's session bus is the test's
        qputenv("DBUS_SESSION_BUS_ADDRESS", notifications.busAddress().toLocal8Bit());
    }

    void screenPopProgramRunsWithTheCaller() {
        QTemporaryDir dir;
        const QString client = dir.filePath(QStringLiteral("crm-client"));
        QFile script(client);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Writes one argument per line, first to a .part file and then renamed. The .args file
        // thus appears only when it is complete, and waiting for its existence is enough.
        script.write(
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
        // Flushes the script; Linux also refuses to execute a file that is still open for writing.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);

        CallWindowRig rig(Tapi);
        auto* user = settingsPage<PageUserSettings>(rig.form);
        user->RGScreenPop->setItemIndex(2);
        user->EdiScreenPopProgram->setText(client);
        user->EdiScreenPopArgs->setText(QStringLiteral("[Nebenstelle] [Rufnummer] [Name]"));
        rig.sim.incomingCall(0, QStringLiteral("4711"), QStringLiteral("Anna Berg"));
        QTRY_VERIFY(QFile::exists(client + QStringLiteral(".args")));
        QFile args(client + QStringLiteral(".args"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        // Three lines for three placeholders: the name contains a space and still arrives as a
        // single argument.
        QCOMPARE(args.readAll(), QByteArray("109\n4711\nAnna Berg\n"));
    }

    void hiddenWindowNotifiesAndAnswers() {
        notifications.shown.clear();
        notifications.closed.clear();
        CallWindowRig rig(Tapi);
        // the window stays where it is on a call: hidden
        settingsPage<PageUserSettings>(rig.form)->CBShowCallMessageWindow->setChecked(false);
        rig.window->hide();
        const quint32 call =
            rig.sim.incomingCall(0, QStringLiteral("4711"), QStringLiteral("Anna Berg"));
        QTRY_COMPARE(notifications.shown.size(), 1);
        QCOMPARE(notifications.shown.first().summary, QStringLiteral("Anruf von Anna Berg"));
        // Key and label alternate in this list: "answer" is what comes back when the button
        // labelled "Annehmen" is pressed.
        QCOMPARE(notifications.shown.first().actions, (QStringList{"answer", "Annehmen"}));
        QTest::qWait(200); // the notification's id has come back
        notifications.invoke(notifications.nextId, QStringLiteral("answer"));
        // The call is looked up anew on each try and tested for presence before its state is read.
        QTRY_VERIFY(rig.sim.callById(call) &&
                    rig.sim.callById(call)->state == linecallstate::Connected);
        // Answering must also withdraw the notification, and exactly that one.
        QTRY_COMPARE(notifications.closed, QList<uint>{notifications.nextId});
    }

    // Takes each reason alone: first a visible window with the switch at its default, then a
    // hidden window with the switch off.
    void visibleWindowOrSwitchOffNeedsNoNotification() {
        notifications.shown.clear();
        CallWindowRig rig(Tapi);
        rig.window->show();
        rig.sim.incomingCall(0, QStringLiteral("4711"));
        // An absent notification cannot be waited for, so a fixed time passes. The window is
        // hidden only afterwards, so the first call is handled while it is visible.
        QTest::qWait(300);
        rig.window->hide();
        settingsPage<PageUserSettings>(rig.form)->CBDesktopNotify->setChecked(false);
        rig.sim.incomingCall(1, QStringLiteral("4712"));
        QTest::qWait(300);
        QCOMPARE(notifications.shown.size(), 0);
    }
};

QTEST_MAIN(TstIncomingCallExtras)
#include "tst_incomingcallextras.moc"
