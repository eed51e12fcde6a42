// Under a real window manager (openbox): the call window that stays on top after a call
// covers none of the program's windows, a minimised call window comes back for a call with
// the caller, and the speed-dial editor beside a call window at the screen's edge is whole on
// the screen. With QVN_SCREENSHOT_DIR set, each step leaves a picture of the screen.
#include "CallWindowRig.h"
#include "KeepPicture.h"
#include "ScriptedPrompter.h"
#include "SettingsPage.h"

#include "app/settings/PageUserSettings.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/contact/ContactPanel.h"
#include "callwindow/speeddial/TDFZielKfg.h"
#include "callwindow/speeddial/TDFZielUse.h"
#include "data/SpeedDialTable.h"
#include "telephony/linesim/SimulatedTelephonyService.h"
#include "widgets/QtPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

namespace {
// The call window shown and staying on top after an incoming call.
bool callWindowOnTop(CallWindowRig& rig) {
    rig.window->show();
    if (!QTest::qWaitForWindowExposed(rig.window.get()))
        return false;
    rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
    return QTest::qWaitFor([&rig] { return rig.window->windowFlags() & Qt::WindowStaysOnTopHint; });
}

// The program's windows as the window manager stacks them, bottom first.
QList<WId> stacking() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(5000);
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> ids;
    for (const QString& id : out.section(QLatin1Char('#'), 1).split(QLatin1Char(','))) {
        bool ok = false;
        const WId value = id.trimmed().toULongLong(&ok, 16);
        if (ok)
            ids << value;
    }
    return ids;
}

// `upper` stacked above `lower`, once the window manager has settled (the native window of a
// widget whose flags changed is another than the one its winId() names).
bool stackedAbove(const QWidget* upper, const QWidget* lower) {
    return QTest::qWaitFor([&] {
        const QList<WId> ids = stacking();
        const qsizetype top = ids.indexOf(upper->windowHandle()->winId());
        const qsizetype bottom = ids.indexOf(lower->windowHandle()->winId());
        return top >= 0 && bottom >= 0 && top > bottom;
    });
}
} // namespace

class TstWindowStacking : public QObject {
    Q_OBJECT
    ScriptedPrompter prompter;

private Q_SLOTS:
    void initTestCase() {
        QProcess xprop; // the window manager announces itself on the root window
        xprop.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
        QVERIFY(xprop.waitForFinished(5000));
        QVERIFY(xprop.readAllStandardOutput().contains("window id"));
    }
    void init() { prompter.clear(); }

    // The settings window (from the tray) and a box opened then stay above the call window,
    // also after the user clicked the call window and then the settings window again.
    void settingsWindowAndBoxesStayAboveTheCallWindowOnTop() {
        CallWindowRig rig(Tapi, Journal::Opened);
        QVERIFY(callWindowOnTop(rig));
        TCallWindowForm& window = *rig.window;
        rig.form->showSettings();
        QVERIFY(QTest::qWaitForWindowExposed(rig.form.get()));
        QVERIFY(stackedAbove(rig.form.get(), &window));
        keepScreenPicture(QStringLiteral("settings-over-call-window"));
        window.activateWindow();
        QTest::qWait(100);
        rig.form->showSettings(); // picked from the tray again, or clicked
        QVERIFY(stackedAbove(rig.form.get(), &window));

        QtPrompter boxes;
        Prompter* previous = setPrompter(&boxes);
        bool boxAbove = false;
        QTimer::singleShot(0, this, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            QTest::qWaitForWindowExposed(box);
            boxAbove = stackedAbove(box, &window) && stackedAbove(box, rig.form.get());
            keepScreenPicture(QStringLiteral("box-over-call-window"));
            static_cast<QDialog*>(box)->reject();
        });
        warning(QStringLiteral("Die Verknüpfung wurde abgelehnt."));
        setPrompter(previous);
        QVERIFY(boxAbove);
    }

    // Restored and raised by the call, on the caller's page; the caller is not missed.
    void minimisedCallWindowComesBackWithTheCaller() {
        CallWindowRig rig(Tapi, Journal::Opened);
        settingsPage<PageUserSettings>(rig.form)->CBKontaktSuchen->setChecked(true);
        rig.data.dm.Database().exec(
            QStringLiteral("INSERT INTO Kontakte (Name, Vorname, Arbeit, ArbeitK, UID) VALUES "
                           "('Berg', 'Anna', '0221 4711', '02214711', 'u1')"));
        TCallWindowForm& window = *rig.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());
        QTest::qWait(200);
        rig.sim.incomingCall(0, QStringLiteral("0221 4711"), QStringLiteral("?"));
        QTRY_VERIFY(!window.isMinimized());
        QTRY_VERIFY(window.isActiveWindow());
        QTest::qWait(200); // the window manager's own news of the restored window
        QVERIFY(!window.isMinimized());
        QCOMPARE(childNamed<QTabWidget>(window, "PCClient")->currentWidget(),
                 childNamed<QWidget>(window, "TSSoftphone"));
        QVERIFY(window.findChild<ContactPanel*>()->isKontaktOpen());
        QCOMPARE(window.findChild<QLabel*>("DBTextName")->text(), QString("Berg"));
        QTest::qWait(300); // painted
        keepScreenPicture(QStringLiteral("call-while-minimised"));
    }

    // The editor opens right of the keys; with the window at the right edge it moves left
    // until it is whole on the screen.
    void speedDialEditorBesideTheWindowAtTheRightEdge() {
        CallWindowRig rig(Tapi, Journal::Opened);
        QVERIFY(speeddial::writeKey(rig.data.dm.DatabasePD(), 1, "0221 1", "Zentrale"));
        TCallWindowForm& window = *rig.window;
        const QRect area = window.screen()->availableGeometry();
        window.resize(500, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.move(area.right() - window.frameGeometry().width() + 1, area.top() + 40);
        childNamed<QAction>(window, "ActZieltasten")->trigger();
        childNamed<QTabWidget>(window, "PCClient")
            ->setCurrentWidget(window.findChild<TDFZielUse*>());
        TDFZielUse& keys = *window.findChild<TDFZielUse*>();
        keys.openKeyMenu(1, QPoint(10, 10));
        keys.PopupMenuZielKfg->close();
        keys.ZielEdit->trigger();
        TDFZielKfg* editor = keys.editor();
        QVERIFY(editor);
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        QTRY_VERIFY2(area.contains(editor->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(editor->frameGeometry().x())
                                    .arg(editor->frameGeometry().y())
                                    .arg(editor->frameGeometry().width())
                                    .arg(editor->frameGeometry().height())));
        keepScreenPicture(QStringLiteral("speed-dial-editor-at-right-edge"));
        editor->close();
    }
};

QTEST_MAIN(TstWindowStacking)
#include "tst_windowstacking.moc"
