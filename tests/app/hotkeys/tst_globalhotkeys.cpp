#include "app/hotkeys/GlobalHotkeys.h"
#include "app/hotkeys/X11Keyboard.h"

#include "X11TestClient.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <X11/keysym.h>
#include <memory>

using namespace qvn;
using qvn::test::X11TestClient;

namespace {
// Ids handed to registerKey() and expected back as the first argument of activated().
constexpr int DialId = 1223123123;
constexpr int AlarmId = 1223123124;
// Key codes as registerKey() takes them. The other client names the same keys by X keysyms such as
// XK_F8, so the tests use both numberings side by side.
constexpr int VkF8 = 119;
constexpr int VkF9 = 120;
constexpr int VkF10 = 121;
constexpr int VkF11 = 122;
} // namespace

class TstGlobalHotkeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void activatesOnReleaseNotOnPress();
    void worksWithLockModifiers_data();
    void worksWithLockModifiers();
    void grabCoversEveryLockVariantUntilUnregistered();
    void keyHeldByAnotherClientFailsCleanly();
    void rejectsKeysItCannotOffer();
    void reRegisteringAnIdMovesItsKey();
    void destructionReleasesTheKeys();
    void xWaylandOnAWaylandSessionGrabsNothing();

private:
    // The four grab variants another client would need to take F8 entirely.
    QList<uint16_t> lockVariants() const;

    // Lives through the whole run, while hotkeys is replaced for each test.
    std::unique_ptr<X11TestClient> other;
    std::unique_ptr<GlobalHotkeys> hotkeys;
};

void TstGlobalHotkeys::initTestCase() {
    // Grabs need an X connection. A failure here makes Qt Test skip the test functions instead of
    // letting them fail one by one.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    other = std::make_unique<X11TestClient>();
    QVERIFY(other->isValid());
}

void TstGlobalHotkeys::init() {
    hotkeys = GlobalHotkeys::create();
    QVERIFY(hotkeys->unavailableReason().isEmpty());
}

void TstGlobalHotkeys::cleanup() {
    // Qt Test calls this after a failed test too, so grabs left behind by an early return from a
    // QVERIFY also go.
    hotkeys.reset();
    other->ungrabAll();
}

QList<uint16_t> TstGlobalHotkeys::lockVariants() const {
    // An X grab matches the modifier state exactly, so each lock combination counts as a grab of
    // its own. CapsLock has a fixed bit, but the bit of NumLock depends on the keyboard mapping
    // and is looked up.
    const uint16_t numLock = x11::numLockMask(x11::qtConnection());
    return {0, XCB_MOD_MASK_LOCK, numLock, uint16_t(numLock | XCB_MOD_MASK_LOCK)};
}

void TstGlobalHotkeys::activatesOnReleaseNotOnPress() {
    QSignalSpy spy(hotkeys.get(), &GlobalHotkeys::activated);
    QVERIFY(hotkeys->registerKey(DialId, VkF8));
    QVERIFY(hotkeys->registerKey(AlarmId, VkF9));

    // F9 tapped while F8 is held: once F9's activation is seen, F8's press has been handled
    // too (X delivers in order), and it must not have activated anything.
    other->press(XK_F8);
    other->tap(XK_F9);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), AlarmId);

    // Only now may F8 activate, so the ids arrive as AlarmId, then DialId, the reverse of the
    // order of the presses.
    other->release(XK_F8);
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), DialId);
}

void TstGlobalHotkeys::worksWithLockModifiers_data() {
    QTest::addColumn<bool>("numLock");
    QTest::addColumn<bool>("capsLock");
    QTest::newRow("NumLock") << true << false;
    QTest::newRow("CapsLock") << false << true;
    QTest::newRow("NumLock and CapsLock") << true << true;
}

void TstGlobalHotkeys::worksWithLockModifiers() {
    QFETCH(bool, numLock);
    QFETCH(bool, capsLock);
    QList<uint32_t> lockKeys;
    uint16_t expectedState = 0;
    const uint16_t numLockMask = x11::numLockMask(x11::qtConnection());
    // With no NumLock bit the expected state of the NumLock row would be 0, and the row could pass
    // without any lock set.
    QVERIFY(numLockMask != 0);
    if (numLock) {
        lockKeys << XK_Num_Lock;
        expectedState |= numLockMask;
    }
    if (capsLock) {
        lockKeys << XK_Caps_Lock;
        expectedState |= XCB_MOD_MASK_LOCK;
    }
    QSignalSpy spy(hotkeys.get(), &GlobalHotkeys::activated);
    QVERIFY(hotkeys->registerKey(DialId, VkF8));

    // A tap toggles a lock, so both locks have to be off when the test starts.
    for (uint32_t key : lockKeys)
        other->tap(key);
    // Runs on every way out, including the return inside a failing QCOMPARE; otherwise the locks
    // would stay on for the next row.
    const auto locksOff = qScopeGuard([&] {
        for (uint32_t key : lockKeys)
            other->tap(key);
    });
    // Proves that the locks are on before F8 is tapped, as the test would otherwise only show that
    // the plain key works.
    QCOMPARE(other->modifierState() & (numLockMask | XCB_MOD_MASK_LOCK), expectedState);

    other->tap(XK_F8);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), DialId);
}

void TstGlobalHotkeys::grabCoversEveryLockVariantUntilUnregistered() {
    QVERIFY(hotkeys->registerKey(DialId, VkF8));
    // A variant that the other client could grab would be a lock state in which F8 does not reach
    // us.
    for (uint16_t modifiers : lockVariants())
        QVERIFY2(!other->grabKey(XK_F8, modifiers), qPrintable(QString::number(modifiers)));

    hotkeys->unregisterKey(DialId);
    for (uint16_t modifiers : lockVariants())
        QVERIFY2(other->grabKey(XK_F8, modifiers), qPrintable(QString::number(modifiers)));
}

void TstGlobalHotkeys::keyHeldByAnotherClientFailsCleanly() {
    // The other client holds F10 only with NumLock: the key is not fully ours, so it fails.
    QVERIFY(other->grabKey(XK_F10, x11::numLockMask(x11::qtConnection())));
    QVERIFY(!hotkeys->registerKey(DialId, VkF10));

    // The variants we did get were given back, and we are still alive and working.
    QVERIFY(other->grabKey(XK_F10, 0));
    // The same id can be used for another key straight after the failed attempt.
    QSignalSpy spy(hotkeys.get(), &GlobalHotkeys::activated);
    QVERIFY(hotkeys->registerKey(DialId, VkF11));
    other->tap(XK_F11);
    QTRY_COMPARE(spy.count(), 1);
}

void TstGlobalHotkeys::rejectsKeysItCannotOffer() {
    QVERIFY(!hotkeys->registerKey(DialId, 111)); // below F1
    QVERIFY(!hotkeys->registerKey(DialId, 124)); // beyond F12
    QVERIFY(!hotkeys->registerKey(DialId, 'C'));
    // One key serves one id: the second would steal the first one's presses.
    QVERIFY(hotkeys->registerKey(DialId, VkF8));
    QVERIFY(!hotkeys->registerKey(AlarmId, VkF8));
    hotkeys->unregisterKey(4711); // unknown ids are ignored
    // F8 still belongs to DialId after the refused second registration and the unknown id.
    QVERIFY(!other->grabKey(XK_F8, 0));
}

void TstGlobalHotkeys::reRegisteringAnIdMovesItsKey() {
    QSignalSpy spy(hotkeys.get(), &GlobalHotkeys::activated);
    QVERIFY(hotkeys->registerKey(DialId, VkF8));
    QVERIFY(hotkeys->registerKey(DialId, VkF9));
    // The second registerKey() alone gives F8 back and takes F9; no unregisterKey() is needed in
    // between.
    QVERIFY(other->grabKey(XK_F8, 0));
    QVERIFY(!other->grabKey(XK_F9, 0));
    other->tap(XK_F9);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), DialId);
}

void TstGlobalHotkeys::destructionReleasesTheKeys() {
    QVERIFY(hotkeys->registerKey(DialId, VkF8));
    QVERIFY(hotkeys->registerKey(AlarmId, VkF11));
    // Nothing is unregistered first, so the destructor has to give back both keys.
    hotkeys.reset();
    QVERIFY(other->grabKey(XK_F8, 0));
    QVERIFY(other->grabKey(XK_F11, 0));
    hotkeys = GlobalHotkeys::create(); // for cleanup()
}

// On a Wayland session Quorvin's X connection goes to XWayland, whose grab would see only the
// keys typed into other X11 programs: no grab, and once the desktop's services are found
// missing the reason says where the desktop's shortcut is made.
void TstGlobalHotkeys::xWaylandOnAWaylandSessionGrabsNothing() {
    hotkeys.reset();
    qputenv("XDG_SESSION_TYPE", "wayland");
    auto onWayland = GlobalHotkeys::create();
    qunsetenv("XDG_SESSION_TYPE");
    QTRY_VERIFY(
        onWayland->unavailableReason().contains(QStringLiteral("quorvin --dial-selection")));
    QVERIFY(!onWayland->registerKey(DialId, VkF8));
    QVERIFY(other->grabKey(XK_F8, 0));
}

QTEST_MAIN(TstGlobalHotkeys)
#include "tst_globalhotkeys.moc"
