/*
 * Checks what is left when no X11 is there: the factories must still return working objects, the
 * hotkeys refusing keys with a reason and the selection coming from the clipboard. A table-driven
 * test then checks how desktopSession() tells the session type from three environment variables,
 * using an environment it builds itself.
 */
#include "app/hotkeys/DesktopSession.h"
#include "app/hotkeys/GlobalHotkeys.h"
#include "app/hotkeys/SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;

// Without X11 (here: the offscreen platform) the program goes on without global hotkeys.
class TstHotkeysUnavailable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saysWhyAndRegistersNothing();
    void selectionIsTheClipboard();
    void sessionIsTold_data();
    void sessionIsTold();
};

void TstHotkeysUnavailable::saysWhyAndRegistersNothing() {
    // The test means something only on the offscreen platform; run under xcb it stops here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    auto hotkeys = GlobalHotkeys::create();
    QVERIFY(hotkeys->unavailableReason().contains(QStringLiteral("nicht verfügbar")));
    QVERIFY(hotkeys->unavailableReason().contains(QStringLiteral("offscreen")));
    QVERIFY(!hotkeys->registerKey(1223123123, 119));
    // Giving back an id whose registration failed must do no harm; the test merely has to survive
    // the call.
    hotkeys->unregisterKey(1223123123);
}

void TstHotkeysUnavailable::selectionIsTheClipboard() {
    // No mode is given, so this fills the ordinary clipboard, not the X11 primary selection.
    QGuiApplication::clipboard()->setText(QStringLiteral("0221 1234567"));
    QCOMPARE(SelectionReader::create()->selectedText(), QStringLiteral("0221 1234567"));
}

// Each row gives the three variables and the session expected; an empty text stands for a variable
// that is not set.
void TstHotkeysUnavailable::sessionIsTold_data() {
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("display");
    QTest::addColumn<DesktopSession>("session");
    QTest::newRow("GNOME on Wayland (XWayland too)") << "wayland"
                                                     << "wayland-0"
                                                     << ":0" << DesktopSession::Wayland;
    // The session type outranks the displays: "x11" stays X11 although a Wayland display is set as
    // well.
    QTest::newRow("X11 session with a nested compositor") << "x11"
                                                          << "wayland-1"
                                                          << ":0" << DesktopSession::X11;
    QTest::newRow("session type in capitals") << "Wayland"
                                              << ""
                                              << "" << DesktopSession::Wayland;
    // Without a type the Wayland display decides ahead of DISPLAY, because a Wayland session with
    // XWayland sets both.
    QTest::newRow("no session type: Wayland display first") << ""
                                                            << "wayland-0"
                                                            << ":0" << DesktopSession::Wayland;
    QTest::newRow("no session type, only X") << ""
                                             << ""
                                             << ":0" << DesktopSession::X11;
    // Neither a graphical type nor a display, so there is no desktop session at all.
    QTest::newRow("a text console") << "tty"
                                    << ""
                                    << "" << DesktopSession::None;
}

void TstHotkeysUnavailable::sessionIsTold() {
    QFETCH(QString, sessionType);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, display);
    QFETCH(DesktopSession, session);
    // Starts empty instead of from the system environment, so the desktop the test runs on cannot
    // change the result.
    QProcessEnvironment env;
    for (const auto& [name, value] :
         {std::pair{"XDG_SESSION_TYPE", sessionType}, std::pair{"WAYLAND_DISPLAY", waylandDisplay},
          std::pair{"DISPLAY", display}})
        if (!value.isEmpty())
            env.insert(QString::fromLatin1(name), value);
    QCOMPARE(desktopSession(env), session);
}

// Creates the application object before the tests run, which the clipboard and platformName()
// need. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstHotkeysUnavailable)
#include "tst_hotkeysunavailable.moc"
