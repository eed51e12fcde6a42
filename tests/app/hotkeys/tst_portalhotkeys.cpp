// The dial and alarm keys through the desktop portal's GlobalShortcuts, as Quorvin uses them on a
// Wayland session: a portal of the test's own on a session bus of the test's own, behind the
// settings window as the program builds it.
#include "FakeShortcutPortal.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"
#include "app/CredentialStore.h"
#include "app/HotkeyBinding.h"
#include "app/hotkeys/NullHotkeys.h"
#include "app/hotkeys/PortalHotkeys.h"
#include "app/hotkeys/SelectionReader.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageTethering.h"
#include "app/settings/PageUserSettings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;
using Mode = test::FakeShortcutPortal::Mode;

namespace {
constexpr int DeadlineMs = 500;

// Where the keys go when the portal does not take them: noted, so that none is lost.
class NotedHotkeys : public NullHotkeys {
public:
    explicit NotedHotkeys(QMap<int, int>& keys)
        : NullHotkeys(NullHotkeys::waylandReason())
        , m_keys(keys) {}
    bool registerKey(int id, int virtualKey) override {
        m_keys.insert(id, virtualKey);
        return true;
    }
    void unregisterKey(int id) override { m_keys.remove(id); }

private:
    QMap<int, int>& m_keys;
};

// The settings window with alarms on and the hotkeys through `portal`'s bus.
struct Program {
    const test::FakeShortcutPortal& portal;
    test::ScriptedPrompter prompter;
    MemoryCredentialStore credentials;
    TMainForm form{credentials, nullptr, nullptr};
    PageUserSettings* page = settingsPage<PageUserSettings>(form);
    QMap<int, int> fallbackKeys;
    PortalHotkeys* keys = nullptr;

    explicit Program(const test::FakeShortcutPortal& thePortal)
        : portal(thePortal) {
        settingsPage<PageTethering>(form)->CBTethAlarmierung->setChecked(true);
        auto hotkeys = std::make_unique<PortalHotkeys>(
            QDBusConnection::connectToBus(portal.busAddress(), QStringLiteral("program")),
            std::make_unique<NotedHotkeys>(fallbackKeys), DeadlineMs);
        keys = hotkeys.get();
        form.setHotkeyLayer(std::move(hotkeys), SelectionReader::create());
    }
    ~Program() { QDBusConnection::disconnectFromBus(QStringLiteral("program")); }
    QString shown() const { return page->LabGlobalShortcuts->text(); }
    HotkeyBinding* binding() const { return form.findChild<HotkeyBinding*>(); }
};
} // namespace

class TstPortalHotkeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both keys are bound in one session with the keys the desktop chose shown; the desktop's
    // presses dial the selection and raise the alarm; a new dial key is bound again; a press of
    // another session does nothing.
    void bindsBothKeysAndActsOnActivation() {
        test::FakeShortcutPortal portal(Mode::Binds);
        QVERIFY2(portal.start().isEmpty(), "the test's portal does not start");
        portal.triggers.insert(QStringLiteral("dial"), QStringLiteral("Strg+F8"));
        Program program(portal);
        QSignalSpy dialed(program.binding(), &HotkeyBinding::dialRequested);
        QSignalSpy alarmed(program.binding(), &HotkeyBinding::alarmRequested);

        QTRY_COMPARE(portal.lastBinding.value(QStringLiteral("alarm")), QStringLiteral("F11"));
        QCOMPARE(portal.lastBinding.value(QStringLiteral("dial")), QStringLiteral("F8"));
        QTRY_COMPARE(program.shown(), QStringLiteral("Globale Tastenkürzel über das Portal: "
                                                     "angemeldet (Wähltaste Strg+F8, Alarmtaste "
                                                     "F11)."));
        QVERIFY(!program.page->LabGlobalShortcuts->isHidden());

        QGuiApplication::clipboard()->setText(QStringLiteral("0221 1234567"));
        portal.activate(QStringLiteral("dial"));
        QTRY_COMPARE(dialed.size(), 1);
        QCOMPARE(dialed.at(0).at(0).toString(), QStringLiteral("0221 1234567"));
        portal.activate(QStringLiteral("alarm"));
        QTRY_COMPARE(alarmed.size(), 1);

        const int before = portal.bindings;
        program.page->CBHotKey->setCurrentIndex(8);
        Q_EMIT program.page->CBHotKey->activated(8);
        QTRY_COMPARE(portal.lastBinding.value(QStringLiteral("dial")), QStringLiteral("F9"));
        QVERIFY(portal.bindings > before);
        QCOMPARE(portal.lastBinding.value(QStringLiteral("alarm")), QStringLiteral("F11"));

        portal.activate(QStringLiteral("dial"), QStringLiteral("/org/freedesktop/portal/other"));
        QTest::qWait(200);
        QCOMPARE(dialed.size(), 1);
        QVERIFY(program.fallbackKeys.isEmpty());
        QVERIFY(program.prompter.exceptions().isEmpty());
    }

    // The portal ends the session: the page says so, its presses no longer count, and the keys
    // go where they would have gone without the portal.
    void sessionClosedByThePortalHandsTheKeysOn() {
        test::FakeShortcutPortal portal(Mode::Binds);
        QVERIFY2(portal.start().isEmpty(), "the test's portal does not start");
        Program program(portal);
        QSignalSpy dialed(program.binding(), &HotkeyBinding::dialRequested);
        QTRY_COMPARE(portal.lastBinding.size(), 2);
        QTRY_COMPARE(program.keys->state(), PortalHotkeys::State::Bound);

        const QString session = portal.session;
        portal.closeSession();
        QTRY_VERIFY(program.shown().contains(QStringLiteral("hat die Sitzung beendet")));
        QCOMPARE(program.fallbackKeys, (QMap<int, int>{{HotkeyBinding::DialHotkeyId, 119},
                                                       {HotkeyBinding::AlarmHotkeyId, 122}}));
        portal.activate(QStringLiteral("dial"), session);
        QTest::qWait(200);
        QCOMPARE(dialed.size(), 0);
        QVERIFY(!portal.sessionClosedByClient);
    }

    // Where the portal cannot serve, the window is never held up, the page says why in German
    // and the keys are not lost: they go where they would have gone without the portal.
    void portalThatDoesNotServeGivesTheKeysOn_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("said");
        QTest::newRow("no GlobalShortcuts (Debian 12)")
            << Mode::NoInterface << QStringLiteral("hier nicht angeboten.");
        QTest::newRow("never answers")
            << Mode::Silent << QStringLiteral("das Portal antwortet nicht");
        QTest::newRow("the user refuses")
            << Mode::Refuses
            << QStringLiteral("die Arbeitsumgebung hat die Tastenkürzel abgelehnt.");
    }
    void portalThatDoesNotServeGivesTheKeysOn() {
        QFETCH(Mode, mode);
        QFETCH(QString, said);
        test::FakeShortcutPortal portal(mode);
        QVERIFY2(portal.start().isEmpty(), "the test's portal does not start");
        Program program(portal);
        // built without waiting on the portal's answer
        QCOMPARE(program.keys->state(), PortalHotkeys::State::Asking);
        QCOMPARE(program.shown(),
                 QStringLiteral("Globale Tastenkürzel über das Portal: Quorvin fragt an …"));

        QTRY_VERIFY2(program.shown().contains(said), qPrintable(program.shown()));
        QTRY_COMPARE(program.fallbackKeys, (QMap<int, int>{{HotkeyBinding::DialHotkeyId, 119},
                                                           {HotkeyBinding::AlarmHotkeyId, 122}}));
        QCOMPARE(program.keys->unavailableReason(), NullHotkeys::waylandReason());
        program.page->CBHotKey->setCurrentIndex(6);
        Q_EMIT program.page->CBHotKey->activated(6);
        QCOMPARE(program.fallbackKeys.value(HotkeyBinding::DialHotkeyId), 118);
        if (mode == Mode::Refuses)
            QTRY_VERIFY(portal.sessionClosedByClient);
    }
};

QTEST_MAIN(TstPortalHotkeys)
#include "tst_portalhotkeys.moc"
