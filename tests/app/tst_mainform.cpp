/*
 * Drives the main form and its settings pages against temporary user folders, then checks the
 * widgets, the files on disk and the recorded message boxes. Before each test the shared
 * program-data folder and the folder of "eva" are emptied and she becomes the current user. A
 * restart is played by destroying one form and constructing another over the same folders, because
 * a form reads its settings while it is constructed; a change of user therefore has to come before
 * the form. The credential store and the prompter belong to the test object and outlive the single
 * forms.
 */
#include "SettingsPage.h"
#include "app/Autorun.h"
#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageDatabase.h"
#include "app/settings/PageDevice.h"
#include "app/settings/PageLocalSettings.h"
#include "app/settings/PageUserSettings.h"
#include "base/AppPaths.h"
#include "base/NumberTranslator.h"
#include "links/DeviceLinks.h"

#include "ScriptedPrompter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qvn;

// Each "user" has a settings folder of its own; the program-data folder is shared.
class TstMainForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot by its name before each test function, and again before each data
    // row.
    void init();
    void firstStartCreatesFoldersAndShowsSettings();
    // Qt Test pairs this slot with settingsRoundTrip() through the "_data" suffix and does not
    // count it as a test.
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void passwordsNeverReachTheSettingsFiles();
    void cancelKeepsChangeInEffectButUnstored();
    void closeHidesAndQuitEnds();
    void autorunLeavesOneOrNoEntry();
    void adminSwitchSurvivesRestart();
    void lateStartUpRunsAfterPreparation();
    void dialWithoutDigitsSaysSo();
    void retentionDaysAreCheckedAsTyped();

private:
    void becomeUser(const QString& name);
    QString userConfig(const QString& name) const;

    // Parent of the user folders, deleted together with the test object. Within a run, a user's
    // folder stays until some test removes it.
    QTemporaryDir users;
    test::ScriptedPrompter prompter;
    // Handed to the forms built here and not emptied by init(), so a password entered in one form
    // can be found by the next.
    MemoryCredentialStore credentials;
};

// Only the folder of "eva" is cleared. The other users' names are each used by a single test or
// data row, so they start without settings as well.
void TstMainForm::init() {
    prompter.clear();
    QDir(paths::programDataDir()).removeRecursively();
    QDir(userConfig(QStringLiteral("eva"))).removeRecursively();
    becomeUser(QStringLiteral("eva"));
}

// filePath() only joins the names and creates nothing, so the folder may be missing until
// something is written.
QString TstMainForm::userConfig(const QString& name) const {
    return users.filePath(name);
}

// setPath() affects only QSettings objects created afterwards, so call this before constructing a
// form. Qt honours the path for NativeFormat on Unix, not on Windows or macOS.
void TstMainForm::becomeUser(const QString& name) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userConfig(name));
}

void TstMainForm::firstStartCreatesFoldersAndShowsSettings() {
    // Both folders are removed first, so that finding them at the end proves the form made them.
    QDir(paths::defaultUserDataDir()).removeRecursively();
    QDir(paths::programDataDir()).removeRecursively();
    becomeUser(QStringLiteral("fresh"));
    const QString startedIn = QDir::currentPath();
    TMainForm form(credentials, nullptr, nullptr);
    // file dialogs without a start folder must not open in the journal's folder
    QCOMPARE(QDir::currentPath(), startedIn);
    // The tick has to be read before creationEvent(), which shows the form and leaves the box
    // cleared.
    QVERIFY(settingsPage<PageUserSettings>(form)->CBFirstStartup->isChecked());
    form.creationEvent();
    QVERIFY(form.isVisible());
    QVERIFY(!settingsPage<PageUserSettings>(form)->CBFirstStartup->isChecked());
    QVERIFY(QDir(paths::defaultUserDataDir()).exists());
    QVERIFY(QDir(paths::programDataDir()).exists());
    QCOMPARE(settingsPage<PageDatabase>(form)->EdiDirectoryDB->text(), paths::defaultUserDataDir());
    QCOMPARE(form.settings().dataDir(), paths::defaultUserDataDir());
    // -1 is the index of a combo box without a selection: no device is chosen yet, and so none of
    // the three links exists.
    QCOMPARE(int(form.settings().deviceChoice()), -1);
    QVERIFY(!form.deviceLinks().tapi() && !form.deviceLinks().stap() && !form.deviceLinks().sip());
}

void TstMainForm::settingsRoundTrip_data() {
    QTest::addColumn<bool>("sharedForAll");
    QTest::newRow("per user") << false;
    QTest::newRow("shared by all users") << true;
}

// Three forms follow each other: user A stores, user B looks, user A looks again. B tells shared
// settings from personal ones, and A's second form shows that B's visit changed nothing.
void TstMainForm::settingsRoundTrip() {
    QFETCH(bool, sharedForAll);
    QDir(paths::programDataDir()).removeRecursively();
    // The flag becomes part of the name ("a-0", "a-1"), so the second row does not find the
    // folders of the first.
    const QString userA = QStringLiteral("a-%1").arg(sharedForAll);
    const QString userB = QStringLiteral("b-%1").arg(sharedForAll);
    becomeUser(userA);
    {
        // The block destroys this form before becomeUser() redirects the settings, so forms of two
        // users never exist side by side.
        TMainForm form(credentials, nullptr, nullptr);
        QCheckBox* shared = settingsPage<PageUserSettings>(form)->CBDeviceLocalSettingsForAll;
        // The box starts clear, so one click ticks it. Unlike setChecked(), click() also emits
        // clicked(), as a user's click does.
        if (sharedForAll)
            shared->click();
        // The values entered from here on differ from the defaults, for example index 1 against -1
        // and "221" against "2234". Otherwise B's form could not show whether it had read A's
        // value or its own default.
        settingsPage<PageDevice>(form)->CBDeviceSteuerung->setCurrentIndex(1);
        settingsPage<PageLocalSettings>(form)->EdiAreaCode->setText(QStringLiteral("221"));
        settingsPage<PageDevice>(form)->CBSip->setChecked(true);
        settingsPage<PageUserSettings>(form)->EdiForward->setText(QStringLiteral("0221999"));
        settingsPage<PageUserSettings>(form)->CBShortkey->setCurrentIndex(3);
        // The empty line and the umlaut check that line breaks and non-ASCII text survive storing.
        settingsPage<PageUserSettings>(form)->MemoMailText->setPlainText(
            QStringLiteral("Hallo\n\nTschüss"));
        settingsPage<PageUserSettings>(form)->CBFirstStartup->setChecked(false);
        form.ButApply->click();
        // The startup file goes to the shared folder in both rows, the local settings only when
        // they are shared.
        QCOMPARE(QFile::exists(paths::programDataDir() + "/QVNStartup.ini"), true);
        QCOMPARE(QFile::exists(paths::programDataDir() + "/QVNLocalSettings.ini"), sharedForAll);
    }
    becomeUser(userB);
    {
        // B has stored nothing so far, so a ticked switch here can only come from the shared
        // program-data folder.
        TMainForm form(credentials, nullptr, nullptr);
        // Device and local settings follow the switch; personal settings are the user's own.
        QCOMPARE(settingsPage<PageUserSettings>(form)->CBDeviceLocalSettingsForAll->isChecked(),
                 sharedForAll);
        QCOMPARE(settingsPage<PageDevice>(form)->CBDeviceSteuerung->currentIndex(),
                 sharedForAll ? 1 : -1);
        QCOMPARE(settingsPage<PageLocalSettings>(form)->EdiAreaCode->text(),
                 sharedForAll ? QStringLiteral("221") : QStringLiteral("2234"));
        QCOMPARE(settingsPage<PageDevice>(form)->CBSip->isChecked(), sharedForAll);
        QCOMPARE(settingsPage<PageUserSettings>(form)->EdiForward->text(), QString());
        QCOMPARE(settingsPage<PageUserSettings>(form)->CBShortkey->currentIndex(), 0);
        QVERIFY(settingsPage<PageUserSettings>(form)->CBFirstStartup->isChecked());
    }
    becomeUser(userA);
    {
        TMainForm form(credentials, nullptr, nullptr);
        // In the per-user row this comes from A's own files. B's form was closed without applying,
        // so it must have left no trace.
        QCOMPARE(settingsPage<PageDevice>(form)->CBDeviceSteuerung->currentIndex(), 1);
        QCOMPARE(settingsPage<PageLocalSettings>(form)->EdiAreaCode->text(), QStringLiteral("221"));
        QCOMPARE(settingsPage<PageUserSettings>(form)->EdiForward->text(),
                 QStringLiteral("0221999"));
        QCOMPARE(settingsPage<PageUserSettings>(form)->CBShortkey->currentIndex(), 3);
        QCOMPARE(settingsPage<PageUserSettings>(form)->MemoMailText->toPlainText(),
                 QStringLiteral("Hallo\n\nTschüss"));
        QVERIFY(!settingsPage<PageUserSettings>(form)->CBFirstStartup->isChecked());
    }
}

void TstMainForm::passwordsNeverReachTheSettingsFiles() {
    const QString secret = QStringLiteral("Geheim-4711");
    // The first pass applies with settings per user, the second with shared ones, so both places
    // have been written before the files are searched.
    for (bool shared : {false, true}) {
        TMainForm form(credentials, nullptr, nullptr);
        // A click toggles, so it is made only where the restored switch differs from the wanted
        // state.
        if (shared !=
            settingsPage<PageUserSettings>(form)->CBDeviceLocalSettingsForAll->isChecked())
            settingsPage<PageUserSettings>(form)->CBDeviceLocalSettingsForAll->click();
        form.findChild<QLineEdit*>("EdiSipPasswort")->setText(secret);
        form.findChild<QLineEdit*>("EdiTethPasswort")->setText(secret);
        form.findChild<QLineEdit*>("EdiDeskPasswort")->setText(secret);
        form.ButApply->click();
    }
    // The search covers all files below both folders whatever their names, so a newly added
    // settings file is included without a change here.
    for (const QString& dir : {userConfig("eva"), paths::programDataDir()}) {
        QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file is compared as raw bytes. The password is plain ASCII, so it would be found
            // in UTF-8 and in Latin-1 files alike.
            QVERIFY2(!file.readAll().contains(secret.toUtf8()), qPrintable(file.fileName()));
        }
    }
    // The new form gets the same credential store. The passwords must come back from there, which
    // shows they were kept and not just dropped.
    TMainForm restarted(credentials, nullptr, nullptr);
    QCOMPARE(restarted.findChild<QLineEdit*>("EdiSipPasswort")->text(), secret);
    QCOMPARE(restarted.findChild<QLineEdit*>("EdiTethPasswort")->text(), secret);
    QCOMPARE(restarted.findChild<QLineEdit*>("EdiDeskPasswort")->text(), secret);
}

void TstMainForm::cancelKeepsChangeInEffectButUnstored() {
    const QString number = QStringLiteral("0221 4711");
    {
        TMainForm form(credentials, nullptr, nullptr);
        // With the default area code 2234 the number counts as long-distance: "0221 4711" keeps
        // its own prefix and gets one more 0 in front, "002214711".
        QCOMPARE(TNumbr_translator(number).dial, QStringLiteral("002214711"));
        form.show();
        settingsPage<PageLocalSettings>(form)->EdiAreaCode->setText(QStringLiteral("221"));
        form.ButCancel->click();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.isShutDown());
        // The area code 221 now matches the number's prefix, so only "4711" is left. The
        // translator is given nothing but the number, so it must take the area code from state
        // that the page has already changed.
        QCOMPARE(TNumbr_translator(number).dial, QStringLiteral("4711"));
    }
    // Constructing a form puts the stored settings into effect again. Cancel stored nothing, so
    // 2234 returns and the number is dialled in full.
    TMainForm restarted(credentials, nullptr, nullptr);
    QCOMPARE(settingsPage<PageLocalSettings>(restarted)->EdiAreaCode->text(),
             QStringLiteral("2234"));
    QCOMPARE(TNumbr_translator(number).dial, QStringLiteral("002214711"));
}

void TstMainForm::closeHidesAndQuitEnds() {
    TMainForm form(credentials, nullptr, nullptr);
    form.show();
    form.PCSettings->setCurrentIndex(3);
    // close() returns false when the window refuses the close event: the form only hides and keeps
    // its page and its links.
    QVERIFY(!form.close());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.PCSettings->currentWidget(), settingsPage<PageDevice>(form));
    QVERIFY(!form.isShutDown());

    // Both spies are set before the action is triggered, because a spy records only signals
    // emitted after it was made.
    QSignalSpy quitRequested(&form, &TMainForm::quitRequested);
    QSignalSpy finished(&form, &TMainForm::shutdownFinished);
    QCOMPARE(form.findChild<QAction*>(QStringLiteral("PopUpMainBeenden"))->text(),
             QStringLiteral("&Beenden"));
    form.findChild<QAction*>(QStringLiteral("PopUpMainBeenden"))->trigger();
    QCOMPARE(quitRequested.count(), 1);
    // The event loops return first; the program then runs the orderly shutdown.
    QVERIFY(!form.isShutDown());
    // Quitting has two steps: the action only emits quitRequested(), and whoever owns the form
    // calls shutdown() later.
    form.shutdown();
    QVERIFY(form.isShutDown());
    QCOMPARE(finished.count(), 1);
}

void TstMainForm::autorunLeavesOneOrNoEntry() {
    TMainForm form(credentials, nullptr, nullptr);
    QCheckBox* winRun = settingsPage<PageUserSettings>(form)->CBWinRun;
    QCOMPARE(winRun->text(), QStringLiteral("Mit der Sitzung starten"));
    const QDir autostart = QFileInfo(autorunEntryPath()).dir();
    // The folder is listed anew on each call. Any other .desktop file in it would break the
    // comparisons below, so it must start without one.
    const auto entries = [&] {
        return autostart.entryList({QStringLiteral("*.desktop")}, QDir::Files);
    };
    // The second round shows that switching on again after switching off neither adds a second
    // entry nor leaves an old one behind.
    for (int round = 0; round < 2; ++round) {
        winRun->click();
        QCOMPARE(entries(), QStringList{QStringLiteral("Quorvin.desktop")});
        // A .desktop file is built from groups and key=value lines, so the INI reader can open it;
        // the key means Exec in the group [Desktop Entry].
        QSettings entry(autorunEntryPath(), QSettings::IniFormat);
        QVERIFY(entry.value("Desktop Entry/Exec")
                    .toString()
                    .contains(QCoreApplication::applicationFilePath()));
        winRun->click();
        QVERIFY(entries().isEmpty());
    }
    QVERIFY(prompter.shown.isEmpty());
}

void TstMainForm::adminSwitchSurvivesRestart() {
    // Both passes use the same folders, so the false of the second has to replace the true stored
    // by the first.
    for (bool required : {true, false}) {
        {
            TMainForm form(credentials, nullptr, nullptr);
            settingsPage<PageUserSettings>(form)->CBFirstStartup->setChecked(false);
            settingsPage<PageUserSettings>(form)->CBAdmin->setChecked(required);
            form.ButApply->click();
            QVERIFY(!settingsPage<PageUserSettings>(form)->EdiKey->text().contains("ADMIN"));
        }
        TMainForm restarted(credentials, nullptr, nullptr);
        QCOMPARE(settingsPage<PageUserSettings>(restarted)->CBAdmin->isChecked(), required);
    }
}

void TstMainForm::lateStartUpRunsAfterPreparation() {
    TMainForm form(credentials, nullptr, nullptr);
    QSignalSpy late(&form, &TMainForm::lateStartUpDone);
    form.dataStorePrepared();
    // This must be checked before the event loop runs again, since the flag is cleared from there.
    QVERIFY(form.IdleStartFlag);
    QCOMPARE(form.TimAfterInitApp->interval(), 1000);
    // QTRY_VERIFY processes events while it waits. Once the program has been idle the flag falls
    // and the timer is running.
    QTRY_VERIFY(!form.IdleStartFlag);
    QVERIFY(form.TimAfterInitApp->isActive());
    // The timer needs 1000 ms, so the limit of 3000 ms leaves room for a slow machine. Afterwards
    // the timer must have stopped, so the late start-up runs once.
    QTRY_COMPARE_WITH_TIMEOUT(late.count(), 1, 3000);
    QVERIFY(!form.TimAfterInitApp->isActive());
}

void TstMainForm::dialWithoutDigitsSaysSo() {
    TMainForm form(credentials, nullptr, nullptr);
    form.deviceLinks().dial(QStringLiteral("kein Anschluss"), deviceChoiceFromIndex(0));
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Keine wählbare Nummer gefunden!")});
    QCOMPARE(prompter.shown.first().caption, QStringLiteral("Info"));
    prompter.clear();
    // An empty digit count cannot be converted to a number. This arrives as an exception message,
    // so it is read from exceptions().
    settingsPage<PageLocalSettings>(form)->EdiAnzahlZiffern->setText(QString());
    form.deviceLinks().dial(QStringLiteral("0221 4711"), deviceChoiceFromIndex(0));
    QCOMPARE(prompter.exceptions(),
             QStringList{QStringLiteral("'' ist kein gültiger Integerwert")});
}

void TstMainForm::retentionDaysAreCheckedAsTyped() {
    const QString range = QStringLiteral("Hier wird ein Wert zwischen 1 - 1001 erwartet!");
    TMainForm form(credentials, nullptr, nullptr);
    QLineEdit* days = settingsPage<PageDatabase>(form)->EdiBestandAnzahlTage;
    days->clear();
    // keyClicks() sends one character at a time and each changes the text, so intermediate values
    // are checked too. Only the last exceeds 1001, which gives one message.
    QTest::keyClicks(days, QStringLiteral("2000")); // 2, 20, 200 pass; 2000 is refused
    QCOMPARE(prompter.texts(), QStringList{range});
    QTest::keyClick(days, Qt::Key_Backspace);
    QTest::keyClick(days, Qt::Key_Backspace);
    QTest::keyClick(days, Qt::Key_Backspace);
    QTest::keyClick(days, Qt::Key_Backspace); // empty: refused without a word
    // Typed into the empty field, "0" lies below 1 and brings the second message.
    QTest::keyClicks(days, QStringLiteral("0"));
    QCOMPARE(prompter.texts(), (QStringList{range, range}));
    // a value set by the program (restored settings) is not checked as typing
    days->setText(QStringLiteral("5000"));
    QCOMPARE(prompter.texts().size(), 2);
}

// QTEST_MAIN creates a QApplication, which the widgets need. The .moc file is included because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstMainForm)
#include "tst_mainform.moc"
