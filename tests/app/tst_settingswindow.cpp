// The settings window's own controls: the database folder with "Relativ"/"Absolut", the STAP
// buttons, the e-mail placeholders' balloon and "Eigenschaften" below the pages.
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/CredentialStore.h"
#include "app/DataStoreControl.h"
#include "app/DevicePageBinding.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageBusylight.h"
#include "app/settings/PageDatabase.h"
#include "app/settings/PageDevice.h"
#include "app/settings/PagePhonebook.h"
#include "app/settings/PageUserSettings.h"
#include "base/AppPaths.h"
#include "links/DeviceLinks.h"
#include "links/stap/TFLinkStap.h"
#include "widgets/RadioGroup.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QUrl>

using namespace qvn;
using namespace qvn::test;

namespace {
// Takes the URLs the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Called by name: the handler registration passes the string "open", so this must stay a slot
    // of that name taking one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Records what the form asks of the data store and opens no database. Tests read the folder in use
// from the last entry of dataDirs and count connection attempts in logIns; the program data folder
// is ignored.
class RecordingDataStore : public DataStoreControl {
public:
    QStringList dataDirs;
    int logIns = 0;
    void setDataDir(const QString& dir) override { dataDirs << dir; }
    void setProgramDataDir(const QString&) override {}
    void startLogIn() override { ++logIns; }
    bool contactKeysAdded() const override { return false; }
    QString programDataConnection() const override { return {}; }
    void shutdown() override {}
};
} // namespace

class TstSettingsWindow : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;
    MemoryCredentialStore credentials;
    RecordingDataStore data;
    // Declared after credentials and data, so it is destroyed before them; the form is given the
    // address of data and must not outlive it.
    std::unique_ptr<TMainForm> form;
    // Belongs to the form and is looked up again in init(). It dangles as soon as form is reset.
    PageDatabase* database = nullptr;

    // Presses the folder button and picks `folder`, answering the question with `connect`.
    void pick(const QString& folder, Answer connect) {
        // Both answers are queued before the click, because the button's handler runs inside
        // click(). Their order is the order of the boxes: first the folder picker, then the
        // question.
        prompter.answerNext(folder);
        prompter.answerNext(QVariant::fromValue(connect));
        database->ButSelectFolder->click();
    }

private Q_SLOTS:
    void init() {
        prompter.clear();
        // No form exists at this point, since cleanup() has reset the last one, so emptying the
        // record in place disturbs nobody.
        data = {};
        form = std::make_unique<TMainForm>(credentials, &data, nullptr);
        form->creationEvent();
        database = settingsPage<PageDatabase>(form);
        // Whatever the form showed while it was being created is dropped, so a test finds its own
        // first box at shown.at(0).
        prompter.clear();
    }
    void cleanup() {
        // The form goes first, so that an exception recorded during its destruction still fails
        // the test that caused it.
        form.reset();
        QCOMPARE(prompter.exceptions(), QStringList());
    }

    // As in a dialog: Enter presses "OK" (a focused button: that one), Escape "Abbrechen".
    void enterAndEscapePressTheWindowsButtons_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("onApply"); // the focus on "Übernehmen", else in a text field
        QTest::addColumn<QString>("pressed");
        QTest::newRow("Enter in a text field")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << "ButOK";
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << "ButOK";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false
                                << "ButCancel";
        QTest::newRow("Enter on Übernehmen")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << "ButApply";
        QTest::newRow("Ctrl+Enter does nothing")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << "";
    }
    void enterAndEscapePressTheWindowsButtons() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, onApply);
        QFETCH(QString, pressed);
        form->showSettings(settingsPage<PageDevice>(form));
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // The two branches yield different widget types, so one is cast to give the conditional
        // operator the common type QWidget*.
        QWidget* target = onApply ? static_cast<QWidget*>(form->ButApply)
                                  : settingsPage<PageDevice>(form)->EdiSipServer;
        settingsPage<PageDevice>(form)->CBDeviceSteuerung->setCurrentIndex(3); // the SIP fields
        // This comes after the SIP fields have been chosen: a hidden widget does not take the
        // focus at once.
        target->setFocus();
        QStringList clicked;
        // All three buttons are recorded, so a key that presses the wrong one, or two of them, is
        // noticed as well.
        for (QPushButton* button : {form->ButOK, form->ButCancel, form->ButApply})
            connect(button, &QPushButton::clicked, this,
                    [&clicked, button] { clicked << button->objectName(); });
        QTest::keyClick(target, Qt::Key(key), modifiers);
        // An empty "pressed" stands for no click at all. Plain Enter in the text field must give
        // exactly {"ButOK"}, Ctrl+Enter an empty list.
        QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    }

    // The folder picked in "Relativ" mode is the data folder now and after the next start.
    void relativeFolderIsTheNextStartsFolder() {
        const QString folder = paths::homePath() + QStringLiteral("/Telefonie/Daten");
        QVERIFY(QDir().mkpath(folder));
        // Index 0 is "Relativ" and 1 is "Absolut"; the test is meaningful only if the form starts
        // with 0.
        QCOMPARE(database->RGDirectoryDB->itemIndex(), 0);
        // Read before the pick, because the picker has to start in the folder that was in use
        // until then.
        const QString before = form->settings().dataDir();
        // Creating the form may already have logged in; from here on only the log-in caused by the
        // pick counts.
        data.logIns = 0;
        pick(folder, Answer::Yes);
        QCOMPARE(prompter.shown.at(0).kind, QStringLiteral("folder"));
        QCOMPARE(prompter.shown.at(0).caption,
                 QStringLiteral("Datenbankverzeichnis auswählen ..."));
        QCOMPARE(prompter.shown.at(0).text, before);
        QCOMPARE(prompter.shown.at(1).text, QStringLiteral("Verbindung zu Datenbank herstellen?"));
        QCOMPARE(prompter.shown.at(1).caption, QStringLiteral("Frage"));
        QCOMPARE(database->EdiDirectoryDB->text(), folder);
        QCOMPARE(data.dataDirs.last(), folder);
        QCOMPARE(data.logIns, 1);

        // The second form can learn the folder only from what is stored here, so apply() has to
        // run before the first form goes. After the reset, database must not be used any more.
        form->apply();
        form.reset();
        data.dataDirs.clear();
        form = std::make_unique<TMainForm>(credentials, &data, nullptr);
        // creationEvent() is not called on this form: the constructor alone has to pass the stored
        // folder on. The list was emptied before, so the entry cannot come from the first form.
        QCOMPARE(data.dataDirs.last(), folder);
    }

    // "No" refuses the log-in only; the picked folder is still taken over.
    void declinedQuestionKeepsTheConnection() {
        data.logIns = 0;
        pick(paths::homePath(), Answer::No);
        // The home path itself comes back with a slash at its end, so a home of /home/x gives
        // "/home/x/". The deeper folder of the test above is passed on without one.
        QCOMPARE(data.dataDirs.last(), paths::homePath() + QLatin1Char('/'));
        QCOMPARE(data.logIns, 0);
        // a cancelled picker changes nothing
        const QString shown = database->EdiDirectoryDB->text();
        // An invalid QVariant is the cancelled picker. No second answer is queued, since no
        // question may follow.
        prompter.answerNext(QVariant());
        database->ButSelectFolder->click();
        QCOMPARE(database->EdiDirectoryDB->text(), shown);
    }

    // Outside the home path "Relativ" has nothing to keep: the folder is used as it is.
    void relativeFolderOutsideHomeBecomesAbsolute() {
        // The template lies under /tmp to be outside the home path; Qt replaces the six X with
        // random characters and removes the folder at the end of the test.
        QTemporaryDir outside(QStringLiteral("/tmp/qvn-daten-XXXXXX"));
        pick(outside.path(), Answer::No);
        QCOMPARE(prompter.shown.at(1).caption, QStringLiteral("Hinweis"));
        QVERIFY(prompter.shown.at(1).text.contains(QStringLiteral("\"Absolut\"")));
        // Taking the folder also switches the mode from 0 to 1, and the field and the data store
        // get the same full path.
        QCOMPARE(database->RGDirectoryDB->itemIndex(), 1);
        QCOMPARE(database->EdiDirectoryDB->text(), outside.path());
        QCOMPARE(data.dataDirs.last(), outside.path());
    }

    // "Ordner im Explorer öffnen" opens the folder the field shows, also when "Relativ" reads
    // the text below the home path as another folder.
    void openFolderOpensTheFolderTheTextNames_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("Relativ") << 0;
        QTest::newRow("Absolut") << 1;
    }
    void openFolderOpensTheFolderTheTextNames() {
        QFETCH(int, mode);
        QTemporaryDir folder(QStringLiteral("/tmp/qvn-ordner-XXXXXX"));
        database->RGDirectoryDB->setItemIndex(mode);
        database->EdiDirectoryDB->setText(folder.path());
        UrlCatcher desktop;
        // The handler holds for the whole process and takes file URLs away from the real desktop,
        // so it is removed right after the action.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
        database->ActOpenFolder->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // The whole list is compared, so opening the folder twice would fail too.
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
    }

    void stapButtons() {
        PageDevice* device = settingsPage<PageDevice>(form);
        device->CBDeviceSteuerung->setCurrentIndex(1);
        // Called directly so that the link for the newly selected device exists; without it stap()
        // would have nothing to return for this choice.
        form->findChild<DevicePageBinding*>()->deviceChosen();
        TFLinkStap* stap = form->deviceLinks().stap();
        QVERIFY(stap);
        // the link binds the STAP port itself: a free one
        QUdpSocket probe;
        // Binding without a port lets the system pick a free one. The number must be read before
        // close(), and the probe must be closed before the link can bind the same port.
        QVERIFY(probe.bind(QHostAddress::LocalHost));
        const quint16 port = probe.localPort();
        probe.close();

        // First the host is missing, then the port. Each attempt adds one box and leaves the link
        // closed, so shown grows to 1 and 2 and stays at 2 once both fields are filled.
        device->EdiHost->clear();
        device->ButStapOpen->click();
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown.first().caption, QStringLiteral("Info"));
        QCOMPARE(prompter.shown.first().text, QStringLiteral("Bitte 'Host' und 'Port' angeben!"));
        QVERIFY(!stap->isDeviceActive());

        device->EdiHost->setText(QStringLiteral("127.0.0.1"));
        device->EdiPort->clear();
        device->ButStapOpen->click();
        QCOMPARE(prompter.shown.size(), 2);
        QVERIFY(!stap->isDeviceActive());

        device->EdiPort->setText(QString::number(port));
        device->ButStapOpen->click();
        QVERIFY(stap->isDeviceActive());
        device->ButStapClose->click();
        QVERIFY(!stap->isDeviceActive());
        device->ButStapClose->click(); // closing a closed port is no error
        QCOMPARE(prompter.shown.size(), 2);
    }

    void mailPlaceholdersBalloon() {
        QLabel* image = settingsPage<PageUserSettings>(form)->ImgMailHelp;
        // The property keeps the raw text with its bars and line breaks, while the tooltip is
        // checked just for a placeholder it must contain.
        QCOMPARE(
            image->property("Hint").toString(),
            QStringLiteral("Verfügbare Platzhalter:|[Rufnummer],\r\n[Name] und [Ziel]\r\n|-1"));
        QVERIFY(image->toolTip().contains(QStringLiteral("[Rufnummer]")));
    }

    // "Eigenschaften" below the pages only on "Phonebook" and "Busylight", enabled there.
    void propertiesButtonFollowsThePage() {
        // isVisible() is true only when all parents are shown too, so without this the button
        // would count as hidden on every page.
        form->show();
        // Walking over all tabs also covers pages added later: they are expected to hide the
        // button unless they are named in the condition below.
        for (int i = 0; i < form->PCSettings->count(); ++i) {
            form->PCSettings->setCurrentIndex(i);
            QWidget* page = form->PCSettings->currentWidget();
            const bool properties = page == settingsPage<PageBusylight>(form) ||
                                    page == settingsPage<PagePhonebook>(form);
            QCOMPARE(form->ButEigenschaften->isVisible(), properties);
            if (properties)
                QVERIFY(form->ButEigenschaften->isEnabled());
        }
    }
};

// The tests create widgets, so the main function must build a QApplication. The moc include below
// is needed because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TstSettingsWindow)
#include "tst_settingswindow.moc"
