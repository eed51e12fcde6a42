/*
 * Checks on a running X server that a global key dials the text in the primary selection. The test
 * fills the selection, has xdotool send the key from a separate process, and waits for the main
 * form's HotkeyBinding to emit dialRequested with that text. It then picks another key on the
 * settings page and checks that the binding follows at once.
 */
#include "SettingsPage.h"
#include "app/CredentialStore.h"
#include "app/HotkeyBinding.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageUserSettings.h"

#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;

namespace {
void pressKey(const char* key) {
    // execute blocks until xdotool exits. A failed comparison leaves just this helper, so the
    // calling test runs on to its own checks.
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}), 0);
}
} // namespace

// The dial key on a real X server: the selection of any application is dialed on release.
class TstDialHotkey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void selectedNumberIsDialedWithTheChosenKey();
};

void TstDialHotkey::selectedNumberIsDialedWithTheChosenKey() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    test::ScriptedPrompter prompter;
    MemoryCredentialStore credentials;
    TMainForm form(credentials, nullptr, nullptr);
    QSignalSpy dialed(form.findChild<HotkeyBinding*>(), &HotkeyBinding::dialRequested);

    QGuiApplication::clipboard()->setText(QStringLiteral("+49 (0) 2234 567-89"),
                                          QClipboard::Selection);
    pressKey("F8");
    QTRY_COMPARE(dialed.size(), 1);
    QCOMPARE(dialed.at(0).at(0).toString(), QStringLiteral("+49 (0) 2234 567-89"));

    // Choosing F9 moves the dial function at once; F8 is free again.
    QComboBox* choice = settingsPage<PageUserSettings>(form)->CBHotKey;
    choice->setCurrentIndex(8);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    Q_EMIT choice->activated(8);
    QCOMPARE(settingsPage<PageUserSettings>(form)->EdiHotkey->text(), QStringLiteral("F9"));
    QCOMPARE(settingsPage<PageUserSettings>(form)->EdiHotKeyStore->text(), QStringLiteral("120"));
    QGuiApplication::clipboard()->setText(QStringLiteral("0221 / 123 45 67"),
                                          QClipboard::Selection);
    pressKey("F8");
    pressKey("F9");
    QTRY_COMPARE(dialed.size(), 2);
    QCOMPARE(dialed.at(1).at(0).toString(), QStringLiteral("0221 / 123 45 67"));
    // The wait above ends as soon as the count is 2; this pause gives a late third dial from F8
    // time to show up.
    QTest::qWait(300);
    QCOMPARE(dialed.size(), 2);
    QVERIFY(prompter.exceptions().isEmpty());
}

QTEST_MAIN(TstDialHotkey)
#include "tst_dialhotkey.moc"
