// The tray menu, clicked in a panel over D-Bus, while a box of Quorvin waits for the user.
#include "FakeTrayHost.h"
#include "app/CredentialStore.h"
#include "app/mainform/TMainForm.h"
#include "base/Prompter.h"
#include "widgets/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace qvn;

namespace {
QMessageBox* openBox() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}
} // namespace

class TstTrayWithDialog : public QObject {
    Q_OBJECT
    test::FakeTrayHost panel;
    MemoryCredentialStore credentials;

private Q_SLOTS:
    void initTestCase() {
        const QString problem = panel.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // the program's tray icon finds the panel on this bus only
        qputenv("DBUS_SESSION_BUS_ADDRESS", panel.busAddress().toLocal8Bit());
    }

    // Every window but the box is blocked: the box comes forward, and the settings the user
    // asked for open once it is answered, on the page asked for.
    void settingsAskedForWhileABoxWaitsOpenOnceItIsAnswered_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::newRow("Einstellungen")
            << QStringLiteral("&Einstellungen") << QStringLiteral("Device");
        QTest::newRow("caption") << QStringLiteral("Quorvin") << QStringLiteral("Info");
    }
    void settingsAskedForWhileABoxWaitsOpenOnceItIsAnswered() {
        QFETCH(QString, item);
        QFETCH(QString, page);
        const QString earlierIcon = panel.itemService();
        TMainForm form(credentials, nullptr, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(panel.itemService() != earlierIcon, 10000);
        QtPrompter boxes;
        Prompter* previous = setPrompter(&boxes);
        auto* settingsTabs = form.findChild<QTabWidget*>(QStringLiteral("PCSettings"));
        QVERIFY(settingsTabs);

        bool clicked = false;
        bool settingsShownUnderTheBox = true;
        bool boxInFront = false;
        QTimer::singleShot(0, &form, [&] {
            // answered also when a check below fails, so the test ends instead of waiting
            const auto answer = qScopeGuard([] {
                if (QMessageBox* box = openBox())
                    box->accept();
            });
            clicked = panel.clickMenuItem(item);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == openBox(), 5000);
            boxInFront = true;
            // give the request time to go wrong before the box is answered
            QTest::qWait(300);
            settingsShownUnderTheBox = form.isVisible();
        });
        prompter().message(caption::Warning, QStringLiteral("Keine wählbare Nummer gefunden!"));

        QVERIFY(clicked);
        QVERIFY(boxInFront);
        QVERIFY(!settingsShownUnderTheBox);
        QTRY_VERIFY(form.isVisible());
        QCOMPARE(settingsTabs->tabText(settingsTabs->currentIndex()), page);
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        setPrompter(previous);
    }

    // "&Beenden" from the panel ends the box's loop and the program at once.
    void quitFromThePanelClosesTheBox() {
        const QString earlierIcon = panel.itemService();
        TMainForm form(credentials, nullptr, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(panel.itemService() != earlierIcon, 10000);
        QtPrompter boxes;
        Prompter* previous = setPrompter(&boxes);
        QSignalSpy quitRequested(&form, &TMainForm::quitRequested);
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, this, [] {
            if (QMessageBox* box = openBox())
                box->reject();
        });
        bool clicked = false;
        QTimer::singleShot(0, &form, [&] {
            rescue.start(5000);
            clicked = panel.clickMenuItem(QStringLiteral("&Beenden"));
        });
        prompter().message(caption::Warning, QStringLiteral("Keine wählbare Nummer gefunden!"));
        QVERIFY(clicked);
        QVERIFY(rescue.isActive()); // the quit closed the box, not the rescue
        QCOMPARE(quitRequested.count(), 1);
        setPrompter(previous);
    }
};

QTEST_MAIN(TstTrayWithDialog)
#include "tst_traywithdialog.moc"
