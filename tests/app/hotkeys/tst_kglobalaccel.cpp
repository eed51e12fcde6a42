// The dial key through KDE's global shortcut service, as Quorvin uses it on a Plasma Wayland
// session: a real kglobalaccel on a session bus of the test's own, on the test's X server (its
// only way to see keys here), pressed with xdotool.
#include "KdeShortcutService.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"
#include "app/CredentialStore.h"
#include "app/HotkeyBinding.h"
#include "app/hotkeys/KGlobalAccelHotkeys.h"
#include "app/hotkeys/SelectionReader.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageUserSettings.h"

#include <QClipboard>
#include <QComboBox>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;

namespace {
void pressKey(const char* key) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}), 0);
}

// The keys kglobalaccel holds for Quorvin's dial action.
QList<int> dialKeys() {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
        QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("shortcut"));
    ask << QStringList{"quorvin", "dial", "Quorvin", "Markierte Rufnummer wählen"};
    const QDBusReply<QList<int>> reply = QDBusConnection::sessionBus().call(ask);
    return reply.isValid() ? reply.value() : QList<int>{};
}
} // namespace

class TstKGlobalAccel : public QObject {
    Q_OBJECT
    test::KdeShortcutService kde;

private Q_SLOTS:
    void initTestCase() {
        const QString problem = kde.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        qputenv("DBUS_SESSION_BUS_ADDRESS", kde.busAddress().toLocal8Bit());
    }

    // The service takes the chosen key and gives the press back: the selection is dialed; a
    // new choice of key moves the action there.
    void dialKeyRegisteredThereDialsTheSelection() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        test::ScriptedPrompter prompter;
        MemoryCredentialStore credentials;
        TMainForm form(credentials, nullptr, nullptr);
        form.setHotkeyLayer(std::make_unique<KGlobalAccelHotkeys>(QDBusConnection::sessionBus()),
                            SelectionReader::create());
        QSignalSpy dialed(form.findChild<HotkeyBinding*>(), &HotkeyBinding::dialRequested);
        QTRY_COMPARE(dialKeys(), QList<int>{Qt::Key_F8});

        QGuiApplication::clipboard()->setText(QStringLiteral("0221 1234567"),
                                              QClipboard::Selection);
        pressKey("F8");
        QTRY_COMPARE(dialed.size(), 1);
        QCOMPARE(dialed.at(0).at(0).toString(), QStringLiteral("0221 1234567"));

        QComboBox* choice = settingsPage<PageUserSettings>(form)->CBHotKey;
        choice->setCurrentIndex(8);
        Q_EMIT choice->activated(8);
        QTRY_COMPARE(dialKeys(), QList<int>{Qt::Key_F9});
        pressKey("F8");
        pressKey("F9");
        QTRY_COMPARE(dialed.size(), 2);
        QTest::qWait(300);
        QCOMPARE(dialed.size(), 2);
        QVERIFY(prompter.exceptions().isEmpty());
    }
};

QTEST_MAIN(TstKGlobalAccel)
#include "tst_kglobalaccel.moc"
