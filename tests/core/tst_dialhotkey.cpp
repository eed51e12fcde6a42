/*
 * Sends real key presses through the X server and checks what reaches a device link. The test puts
 * a number into the X11 primary selection, lets xdotool press the dial key, and waits until the
 * form has handed a dialable number to the recording link. It does this first with F8, then
 * switches the key to F9 in the user settings page and tries both keys. It needs the xcb platform
 * and an xdotool program on the path.
 */
#include "core/CredentialStore.h"
#include "core/mainform/TMainForm.h"
#include "core/settings/PageDevice.h"
#include "core/settings/PageUserSettings.h"
#include "links/DeviceLink.h"

#include "ScriptedPrompter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace qvn;

namespace {
// A device link that only notes what it was asked to dial.
class RecordingLink : public DeviceLink {
public:
    explicit RecordingLink(QCheckBox* debugBox)
        : DeviceLink(LinkKind::Tapi, debugBox) {}
    QStringList dialed;
    int ActivateDevice() override { return 0; }
    int DeactivateDevice() override { return 0; }
    bool isDeviceActive() const override { return true; }
    int DialNumber(const QString& number) override {
        dialed << number;
        return 0;
    }
};

void pressKey(const char* key) {
    // A failed QCOMPARE leaves this helper, not the calling test, which runs on although it is
    // already marked as failed.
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
    auto* link = new RecordingLink(form.findChild<QCheckBox*>("CBDebugDeviceTapi"));
    form.FLinkTapi = link;
    form.pageDevice->CBDeviceSteuerung->setCurrentIndex(0);

    QGuiApplication::clipboard()->setText(QStringLiteral("+49 (0) 2234 567-89"),
                                          QClipboard::Selection);
    pressKey("F8");
    // +49, (0) and 2234 are dropped and a 0 is put in front of 56789; the second number below
    // keeps its 0221 and becomes 0 + 0221 + 1234567.
    QTRY_COMPARE(link->dialed, QStringList{QStringLiteral("056789")});

    // Choosing F9 moves the dial function at once; F8 is free again.
    QComboBox* choice = form.pageUserSettings->CBHotKey;
    choice->setCurrentIndex(8);
    // setCurrentIndex alone does not emit activated, which Qt reserves for a user's choice, so the
    // test emits it.
    Q_EMIT choice->activated(8);
    QCOMPARE(form.pageUserSettings->EdiHotkey->text(), QStringLiteral("F9"));
    QCOMPARE(form.pageUserSettings->EdiHotKeyStore->text(), QStringLiteral("120"));
    QGuiApplication::clipboard()->setText(QStringLiteral("0221 / 123 45 67"),
                                          QClipboard::Selection);
    pressKey("F8");
    pressKey("F9");
    QTRY_COMPARE(link->dialed.size(), 2);
    QCOMPARE(link->dialed.last(), QStringLiteral("002211234567"));
    // A dial that F8 still caused could arrive late; the wait gives it time to raise the count to
    // 3.
    QTest::qWait(300);
    QCOMPARE(link->dialed.size(), 2);
    QVERIFY(prompter.exceptions().isEmpty());
}

QTEST_MAIN(TstDialHotkey)
#include "tst_dialhotkey.moc"
