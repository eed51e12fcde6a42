// The desktop's own shortcut for the dial key, as the "Tasten" page makes and removes it: a
// GNOME custom shortcut in the user's dconf settings, on a session bus of the test's own.
#include "PrivateSessionBus.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"
#include "app/CredentialStore.h"
#include "app/DesktopShortcutBinding.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageTethering.h"
#include "app/settings/PageUserSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace qvn;

namespace {
// This schema id serves twice: as the schema holding the custom-keybindings list, and as the front
// part of the per-entry schema name that entryKey builds.
const QString MediaKeys = QStringLiteral("org.gnome.settings-daemon.plugins.media-keys");
// Only this path is put in the list; no keys are written below it. It takes the place of a
// shortcut of the user's own and has to survive every change Quorvin makes.
const QString OtherEntry =
    QStringLiteral("/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/");

// Runs the tool with the test's current environment, so initTestCase must have set the bus address
// first. A failure comes back as text instead of a value: the caller's comparison then fails and
// shows the tool's own message. A successful "set" prints nothing, which is why callers compare it
// with an empty string.
QString gsettings(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("gsettings"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return QStringLiteral("<gsettings failed: %1>")
            .arg(QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// A custom keybinding has no fixed place, so gsettings needs "schema:path". The path comes from
// GnomeShortcut, the class under test, rather than being spelled out here. Strings are printed in
// GVariant form with single quotes, so F9 reads as 'F9' and an empty value as ''.
QString entryKey(const QString& key, const QString& entry = QStringLiteral("quorvin-dial")) {
    return gsettings(
        {QStringLiteral("get"),
         MediaKeys + QStringLiteral(".custom-keybinding:") + GnomeShortcut(entry).path(), key});
}

// The boxes that point to the desktop's shortcut.
qsizetype pointers(const test::ScriptedPrompter& prompter) {
    return prompter.texts().filter(QStringLiteral("quorvin --dial-selection")).size();
}

// setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice, so the signal
// is sent by hand. The index counts from zero: 8 is F9 and 6 is F7.
void chooseDialKey(PageUserSettings* page, int index) {
    page->CBHotKey->setCurrentIndex(index);
    Q_EMIT page->CBHotKey->activated(index);
}
} // namespace

// The slots run in the order they are declared and share one bus and one settings store. A test
// that makes an entry therefore also removes it, and the first two set the list to a known value
// before they build a form.
class TstDesktopShortcut : public QObject {
    Q_OBJECT
    test::PrivateSessionBus bus;

private Q_SLOTS:
    void initTestCase() {
        const QString problem = bus.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Child processes inherit this variable, so it has to be set before the first gsettings
        // call and before a form is built.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toLocal8Bit());
        // the real dconf store, behind the bus: the sandbox's own XDG_CONFIG_HOME
        qunsetenv("GSETTINGS_BACKEND");
        // This also catches a missing gsettings tool, since the failure text does not contain the
        // key's name.
        QVERIFY2(gsettings({"list-keys", MediaKeys}).contains("custom-keybindings"),
                 "the GNOME media-keys schema (gnome-settings-daemon-common) is missing");
    }
    // The user's own shortcuts stay as they are; Quorvin's entry comes and goes only on the
    // buttons, follows the chosen dial key and runs --dial-selection.
    void pageMakesFollowsAndRemovesTheEntry() {
        QCOMPARE(gsettings({"set", MediaKeys, "custom-keybindings", "['" + OtherEntry + "']"}),
                 QString());
        test::ScriptedPrompter prompter;
        MemoryCredentialStore credentials;
        TMainForm form(credentials, nullptr, nullptr);
        auto* page = settingsPage<PageUserSettings>(form);
        auto* binding = form.findChild<DesktopShortcutBinding*>();
        QVERIFY(binding);
        // The state reaches the label only after a while, so it is waited for; the button checks
        // below rely on it being there.
        QTRY_COMPARE(page->LabDesktopShortcut->text(),
                     QStringLiteral("GNOME-Tastenkürzel der Wähltaste: nicht eingerichtet."));
        QVERIFY(page->BtnDesktopShortcutCreate->isEnabled());
        QVERIFY(!page->BtnDesktopShortcutRemove->isEnabled());
        QVERIFY(!page->BtnDesktopShortcutRemove->toolTip().isEmpty());
        // Opening the page must not write anything: the list is still exactly what the test put
        // there.
        QCOMPARE(gsettings({"get", MediaKeys, "custom-keybindings"}), "['" + OtherEntry + "']");

        chooseDialKey(page, 8); // F9
        page->BtnDesktopShortcutCreate->click();
        QTRY_VERIFY(page->LabDesktopShortcut->text().startsWith(
            QStringLiteral("GNOME-Tastenkürzel der Wähltaste: eingerichtet. F9 führt")));
        QVERIFY(page->LabDesktopShortcut->text().contains(QStringLiteral("--dial-selection")));
        QVERIFY(!page->BtnDesktopShortcutCreate->isEnabled());
        QVERIFY(page->BtnDesktopShortcutRemove->isEnabled());
        const QString ours = GnomeShortcut(QStringLiteral("quorvin-dial")).path();
        // The new path is appended behind the existing one, so the user's entry keeps its place.
        QCOMPARE(gsettings({"get", MediaKeys, "custom-keybindings"}),
                 "['" + OtherEntry + "', '" + ours + "']");
        QCOMPARE(entryKey("binding"), QStringLiteral("'F9'"));
        // The application here is the test program itself, so its own path is expected. The outer
        // single quotes are the GVariant form, not part of the command.
        QCOMPARE(entryKey("command"),
                 "'" + QCoreApplication::applicationFilePath() + " --dial-selection'");
        // The file shows that the values went through dconf to disk and not into a backend that
        // only keeps them in memory.
        QVERIFY(QFile::exists(
            QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("dconf/user"))));

        // No button is pressed here; the choice alone has to rewrite the entry that exists.
        chooseDialKey(page, 6); // F7: the entry follows
        QTRY_COMPARE(entryKey("binding"), QStringLiteral("'F7'"));
        QTRY_VERIFY(page->LabDesktopShortcut->text().contains(QStringLiteral(" F7 führt")));

        page->BtnDesktopShortcutRemove->click();
        QTRY_COMPARE(page->LabDesktopShortcut->text(),
                     QStringLiteral("GNOME-Tastenkürzel der Wähltaste: nicht eingerichtet."));
        QCOMPARE(gsettings({"get", MediaKeys, "custom-keybindings"}), "['" + OtherEntry + "']");
        // Taking the path off the list would leave the keys stored below it, so the command is
        // checked too: it must be back to empty.
        QCOMPARE(entryKey("command"), QStringLiteral("''"));
        QVERIFY(prompter.exceptions().isEmpty());
    }

    // The alarm key's entry is made and removed only on its own buttons, runs --alarm on the
    // alarm key and follows its choice on the "Kollegen" page; the dial key's stays away.
    void alarmKeyHasAnEntryOfItsOwn() {
        QCOMPARE(gsettings({"set", MediaKeys, "custom-keybindings", "['" + OtherEntry + "']"}),
                 QString());
        test::ScriptedPrompter prompter;
        MemoryCredentialStore credentials;
        TMainForm form(credentials, nullptr, nullptr);
        auto* page = settingsPage<PageUserSettings>(form);
        QTRY_COMPARE(page->LabAlarmShortcut->text(),
                     QStringLiteral("GNOME-Tastenkürzel der Alarmtaste: nicht eingerichtet."));
        QTRY_VERIFY(page->BtnAlarmShortcutCreate->isEnabled());
        QVERIFY(!page->BtnAlarmShortcutRemove->isEnabled());

        page->BtnAlarmShortcutCreate->click();
        // The test has chosen no alarm key up to here, so F11 is the key the form starts with.
        QTRY_VERIFY(page->LabAlarmShortcut->text().startsWith(
            QStringLiteral("GNOME-Tastenkürzel der Alarmtaste: eingerichtet. F11 führt")));
        const QString alarm = GnomeShortcut(QStringLiteral("quorvin-alarm")).path();
        // The list holds the alarm entry but not the dial key's, so the two buttons do not make
        // each other's entries.
        QCOMPARE(gsettings({"get", MediaKeys, "custom-keybindings"}),
                 "['" + OtherEntry + "', '" + alarm + "']");
        QCOMPARE(entryKey("command", "quorvin-alarm"),
                 "'" + QCoreApplication::applicationFilePath() + " --alarm'");
        QVERIFY(page->LabDesktopShortcut->text().endsWith(QStringLiteral("nicht eingerichtet.")));

        // The key is chosen on a different page from the one showing the shortcut, so the change
        // has to travel between the two.
        QComboBox* alarmKey = settingsPage<PageTethering>(form)->CBAlarmKey;
        alarmKey->setCurrentIndex(9); // F10
        Q_EMIT alarmKey->activated(9);
        QTRY_COMPARE(entryKey("binding", "quorvin-alarm"), QStringLiteral("'F10'"));
        QTRY_VERIFY(page->LabAlarmShortcut->text().contains(QStringLiteral(" F10 führt")));

        page->BtnAlarmShortcutRemove->click();
        QTRY_COMPARE(page->LabAlarmShortcut->text(),
                     QStringLiteral("GNOME-Tastenkürzel der Alarmtaste: nicht eingerichtet."));
        QCOMPARE(gsettings({"get", MediaKeys, "custom-keybindings"}), "['" + OtherEntry + "']");
        QVERIFY(prompter.exceptions().isEmpty());
    }

    // On a Wayland session without a key of Quorvin's own, the start says once where the
    // desktop's shortcut is made; once it is made, the start says nothing.
    void waylandStartPointsToTheShortcutUntilItIsMade() {
        qputenv("XDG_SESSION_TYPE", "wayland");
        // A failed check returns from the slot at once; the guard still clears the variable, so
        // later tests do not run as a Wayland session.
        const auto sessionBack = qScopeGuard([] { qunsetenv("XDG_SESSION_TYPE"); });
        MemoryCredentialStore credentials;
        {
            // The block ends the first form and its prompter before the second start, which then
            // counts its boxes from zero. Only the credentials and the stored settings carry over.
            test::ScriptedPrompter prompter;
            TMainForm form(credentials, nullptr, nullptr);
            auto* page = settingsPage<PageUserSettings>(form);
            form.creationEvent();
            QTRY_COMPARE(pointers(prompter), 1);
            QTRY_VERIFY(page->BtnDesktopShortcutCreate->isEnabled());
            page->BtnDesktopShortcutCreate->click();
            QTRY_VERIFY(page->BtnDesktopShortcutRemove->isEnabled());
            // That no further box comes cannot be polled for, so a late one gets 200 ms to appear
            // before the count is checked again.
            QTest::qWait(200);
            QCOMPARE(pointers(prompter), 1);
        }
        test::ScriptedPrompter prompter;
        TMainForm form(credentials, nullptr, nullptr);
        auto* page = settingsPage<PageUserSettings>(form);
        form.creationEvent();
        // An enabled remove button shows that the form has found the entry, so the count below is
        // taken with that known.
        QTRY_VERIFY(page->BtnDesktopShortcutRemove->isEnabled());
        QTest::qWait(200);
        QCOMPARE(pointers(prompter), 0);
        // Removes the entry again so that it does not stay in the store shared with the later
        // tests.
        page->BtnDesktopShortcutRemove->click();
        QTRY_VERIFY(page->BtnDesktopShortcutCreate->isEnabled());
    }

    // Without GNOME's settings the page says so and offers nothing to press.
    void withoutTheGnomeSchemaNothingCanBePressed() {
        const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS");
        // GLib looks for schemas below the folders named here, so a folder without any makes
        // GNOME's settings look absent.
        qputenv("XDG_DATA_DIRS", QByteArray(QUORVIN_BUILD_DIR "/no-schemas-here"));
        test::ScriptedPrompter prompter;
        MemoryCredentialStore credentials;
        TMainForm form(credentials, nullptr, nullptr);
        auto* page = settingsPage<PageUserSettings>(form);
        QTRY_VERIFY(page->LabDesktopShortcut->text().contains(QStringLiteral("nicht verfügbar")));
        // Put back before the remaining checks, since each of them leaves the slot when it fails.
        qputenv("XDG_DATA_DIRS", dataDirs);
        QVERIFY(!page->BtnDesktopShortcutCreate->isEnabled());
        QVERIFY(!page->BtnDesktopShortcutRemove->isEnabled());
        QVERIFY(!page->BtnDesktopShortcutCreate->toolTip().isEmpty());
    }

    // Debian 12's portal has no GlobalShortcuts, and no KDE service runs on this bus.
    void missingShortcutServicesAreSaid() {
        test::ScriptedPrompter prompter;
        MemoryCredentialStore credentials;
        TMainForm form(credentials, nullptr, nullptr);
        auto* page = settingsPage<PageUserSettings>(form);
        // The label starts empty and is filled later, so its text is read only once there is some.
        QTRY_VERIFY(!page->LabShortcutServices->text().isEmpty());
        QVERIFY(page->LabShortcutServices->text().contains(
            QStringLiteral("keine Schnittstelle GlobalShortcuts")));
        QVERIFY(page->LabShortcutServices->text().contains(
            QStringLiteral("(kglobalaccel) läuft nicht")));
    }

    // GNOME splits the command as a shell does: a path with blanks or quotes stays one word.
    void commandLineKeepsEveryWordWhole_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("line");
        QTest::newRow("plain path") << QStringList{"/usr/bin/quorvin", "--dial-selection"}
                                    << "/usr/bin/quorvin --dial-selection";
        // Inside single quotes a shell knows no escape, so a quote in the path closes the string,
        // adds \' and opens it again: it's becomes 'it'\''s'. The doubled backslash is only C++
        // spelling.
        QTest::newRow("blank and quote")
            << QStringList{"/opt/Mein Quorvin/it's/quorvin", "--dial-selection"}
            << "'/opt/Mein Quorvin/it'\\''s/quorvin' --dial-selection";
        // Unquoted, a shell would run the part in $( ) and end the command at the semicolon. The
        // option has no such characters and stays bare.
        QTest::newRow("shell characters") << QStringList{"/tmp/$(reboot);x", "--dial-selection"}
                                          << "'/tmp/$(reboot);x' --dial-selection";
    }
    void commandLineKeepsEveryWordWhole() {
        QFETCH(QStringList, words);
        QFETCH(QString, line);
        QCOMPARE(GnomeShortcut::commandLine(words), line);
    }
};

QTEST_MAIN(TstDesktopShortcut)
#include "tst_desktopshortcut.moc"
