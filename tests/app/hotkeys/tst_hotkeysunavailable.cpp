/*
 * Checks the fallbacks on Qt's offscreen platform: GlobalHotkeys::create() still returns a usable
 * object, whose reason names the platform and which refuses the key, and SelectionReader answers
 * with the clipboard text.
 */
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
};

void TstHotkeysUnavailable::saysWhyAndRegistersNothing() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    auto hotkeys = GlobalHotkeys::create();
    QVERIFY(hotkeys->unavailableReason().contains(QStringLiteral("nicht verfügbar")));
    QVERIFY(hotkeys->unavailableReason().contains(QStringLiteral("offscreen")));
    // Callers need no check of their own before these calls: registering reports false, and
    // unregistering an id that was never accepted does nothing harmful.
    QVERIFY(!hotkeys->registerKey(1223123123, 119));
    hotkeys->unregisterKey(1223123123);
}

void TstHotkeysUnavailable::selectionIsTheClipboard() {
    QGuiApplication::clipboard()->setText(QStringLiteral("0221 1234567"));
    QCOMPARE(SelectionReader::create()->selectedText(), QStringLiteral("0221 1234567"));
}

QTEST_MAIN(TstHotkeysUnavailable)
#include "tst_hotkeysunavailable.moc"
