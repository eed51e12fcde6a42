/*
 * Walks through the program's windows by itself and writes what they show to a report, one
 * tab-separated record per line. Once the data store is prepared, planWalk queues small steps and
 * runNext executes them one by one from a timer, so the event loop can paint and deliver events in
 * between. Modal dialogs would block a step, so an application-wide event filter records and
 * rejects them. Other windows are found by comparing the visible ones before and after a step,
 * then described and closed.
 */
#include "app/SelfCheck.h"

#include "app/mainform/TMainForm.h"
#include "app/settings/PagePhonebook.h"
#include "app/settings/SettingsPageHooks.h"
#include "base/Prompter.h"
#include "callwindow/TCallWindowForm.h"
#include "data/TDMDbIsam.h"
#include "phonebooks/forms/ConnectionGrid.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace qvn {

namespace {
// Used both as the pause between steps and as the delay before a modal dialog is read.
constexpr int StepMs = 300;
// Time for the late start-up steps, which run a second after the preparation.
constexpr int SettleMs = 2500;
// The cells of a grid that are read, enough for the test's few rows.
constexpr int ReadRows = 20;

// Keeps a record on one line; the parameter is a copy because replace works in place.
QString flat(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QSet<QWidget*> visibleWindows() {
    QSet<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows.insert(w);
    return windows;
}

// The alarms go out to the colleagues, "&Beenden" ends the walk: neither opens a window.
bool opensWindow(const QAction* action) {
    static const QStringList alarms = {
        QStringLiteral("ActionAlarmHilfe"), QStringLiteral("ActionAlarmFeuer"),
        QStringLiteral("ActionAlarmPolizei"), QStringLiteral("ActionAlarmAmok")};
    return !action->isSeparator() && action->menu() == nullptr && action->isEnabled() &&
           action->text() != u"&Beenden" && !alarms.contains(action->objectName());
}
} // namespace

void SelfCheck::startIfAsked(TMainForm& mainForm, TCallWindowForm& callWindow,
                             TDMDbIsam& dataModule) {
    // Unset or empty means no walk: neither the object nor its event filter is created.
    const QString reportPath = qEnvironmentVariable("QUORVIN_SELFCHECK");
    if (reportPath.isEmpty())
        return;
    auto* check = new SelfCheck(mainForm, callWindow, reportPath);
    connect(&dataModule, &TDMDbIsam::preparationFinished, check, [check] {
        // A further signal while steps are left does not plan the walk twice.
        if (check->m_steps.isEmpty())
            check->planWalk();
        QTimer::singleShot(SettleMs, check, &SelfCheck::runNext);
    });
}

SelfCheck::SelfCheck(TMainForm& mainForm, TCallWindowForm& callWindow, const QString& reportPath)
    : QObject(&mainForm)
    , m_mainForm(mainForm)
    , m_callWindow(callWindow)
    , m_report(new QFile(reportPath, this)) {
    m_report->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    // On the application object the filter sees the dialogs of every step without knowing them
    // beforehand.
    qApp->installEventFilter(this);
}

bool SelfCheck::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !dialog->isWindow())
        return false;
    // The box is read at once, but the reject is queued so that it runs after the show event, in
    // the box's own loop. With the box as context, nothing happens if it is gone by then.
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        write(QStringLiteral("box"), box->windowTitle(), box->text());
        // once the quit began nothing would answer a box: it stays, as it would for the user
        if (!m_mainForm.isQuitting())
            QTimer::singleShot(0, box, &QDialog::reject);
    } else if (dialog->isModal()) {
        // a modal window holds the step that opened it until it is closed
        QPointer<QDialog> shown(dialog);
        // The delay gives the dialog time to fill its contents; it may close itself meanwhile,
        // hence the QPointer.
        QTimer::singleShot(StepMs, this, [this, shown] {
            if (!shown)
                return;
            describe(shown, QStringLiteral("dialog/") + shown->windowTitle());
            shown->reject();
        });
    }
    // Returning false lets every event go on to its receiver, so the filter only observes.
    return false;
}

// Nothing is shown here, steps are only queued. Pages, tabs and actions are listed as they stand
// at this moment.
void SelfCheck::planWalk() {
    m_steps << [this] {
        m_mainForm.showSettings();
    };
    for (int i = 0; i < m_mainForm.PCSettings->count(); ++i)
        planSettingsPage(i);
    m_steps << [this] {
        m_mainForm.hide();
        m_callWindow.show();
    };
    // the window's menus and commands, found as a user finds them
    for (QAction* menu : m_callWindow.findChild<QMenuBar*>(QStringLiteral("MainMenu"))->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                planAction(flat(menu->text()) + u'/' + action->text(), action);
    for (QAction* action :
         m_callWindow.findChild<QWidget*>(QStringLiteral("CatMenuItems"))->actions())
        planAction(QStringLiteral("category/") + action->text(), action);
    // Planned by its object name, apart from the actions listed above.
    auto* alarmLog = m_callWindow.findChild<QAction*>(QStringLiteral("ActionAlarmLog"));
    planAction(QStringLiteral("category/") + alarmLog->text(), alarmLog);
    // the walk ends with a settings form open, as the user may leave it when quitting
    m_steps << [this] {
        auto* page = m_mainForm.findChild<PagePhonebook*>();
        m_mainForm.showSettings(page);
        page->PCPhonebook->setCurrentWidget(page->GridLdap);
        page->showProperties();
    };
    // The last record is written whether or not the form is open, so its presence tells a reader
    // that the walk reached its end.
    m_steps << [this] {
        if (auto* page = m_mainForm.findChild<PagePhonebook*>(); page && page->ldapForm())
            describe(page->ldapForm(), QStringLiteral("open at the end"));
        write(QStringLiteral("ready"), QString());
    };
}

// The steps run long after this returns, so they capture page, index and names by value. Selecting
// and describing are separate steps because a newly selected tab needs a turn of the event loop to
// appear. On the phonebook page a tab widget with three tabs gives 2 + 3 * 5 = 17 steps, on
// another page 2 + 3 * 2 = 8.
void SelfCheck::planSettingsPage(int index) {
    QWidget* page = m_mainForm.PCSettings->widget(index);
    const QString name = m_mainForm.PCSettings->tabText(index);
    m_steps << [this, index] {
        m_mainForm.PCSettings->setCurrentIndex(index);
    };
    m_steps << [this, page, name] {
        describe(page, name);
    };
    // Null when the page does not implement the hooks; the form steps are then left out.
    auto* hooks = dynamic_cast<SettingsPageHooks*>(page);
    for (QTabWidget* tabs : page->findChildren<QTabWidget*>()) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            const QString where = name + u'/' + tabs->tabText(tab);
            m_steps << [tabs, tab] {
                tabs->setCurrentIndex(tab);
            };
            m_steps << [this, page, where] {
                describe(page, where);
            };
            if (!qobject_cast<PagePhonebook*>(page) || !hooks)
                continue;
            // each kind's settings form, and the page again once the form is closed
            m_steps << [this, hooks] {
                // Taken when the step runs, not when it is planned; the next step compares against
                // it, so the two must stay adjacent.
                m_windowsBefore = visibleWindows();
                hooks->showProperties();
            };
            m_steps << [this, where] {
                closeNewWindows(m_windowsBefore, where + QStringLiteral("/Eigenschaften"));
            };
            m_steps << [this, page, where] {
                describe(page, where + QStringLiteral(" after its form closed"));
            };
        }
    }
}

void SelfCheck::planAction(const QString& where, QAction* action) {
    // Decided at planning time: an action that is disabled now is left out even if it is enabled
    // later.
    if (!opensWindow(action))
        return;
    m_steps << [this, action] {
        // The snapshot must come before the trigger, or the windows the action opens would count
        // as old and stay open.
        m_windowsBefore = visibleWindows();
        m_callWindow.show();
        action->trigger();
    };
    m_steps << [this, where] {
        describe(&m_callWindow, where);
        closeNewWindows(m_windowsBefore, where);
    };
}

void SelfCheck::runNext() {
    if (m_steps.isEmpty())
        return;
    // Taken off the queue before it runs, so a step is not repeated. A step that opens a modal
    // dialog returns only after the event filter has rejected it, and the next timer starts after
    // that, so steps do not overlap.
    const std::function<void()> step = m_steps.takeFirst();
    guarded(step);
    QTimer::singleShot(StepMs, this, &SelfCheck::runNext);
}

void SelfCheck::write(const QString& kind, const QString& where, const QString& text) {
    // A box titled "Info" with the text "A", a line break and "B" gives the fields box, Info and
    // "A B".
    m_report->write((kind + u'\t' + flat(where) + u'\t' + flat(text) + u'\n').toUtf8());
    // Flushed per record, so the report can be followed during the walk and keeps its lines if the
    // program ends abruptly.
    m_report->flush();
}

void SelfCheck::describe(QWidget* root, const QString& where) {
    write(QStringLiteral("window"), where, root->window()->windowTitle());
    const auto text = [&](const QString& t) {
        if (!t.trimmed().isEmpty())
            write(QStringLiteral("text"), where, t);
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Widgets on tabs that are not selected are invisible, which is why the walk selects each
        // tab before describing it.
        if (!w->isVisible())
            continue;
        // The first matching type decides. Line edits are read only in normal echo mode, so masked
        // input such as passwords stays out of the report.
        if (auto* label = qobject_cast<QLabel*>(w))
            text(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text(button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            text(group->title());
        else if (auto* edit = qobject_cast<QLineEdit*>(w);
                 edit && edit->echoMode() == QLineEdit::Normal)
            text(edit->text());
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            text(memo->toPlainText());
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            text(combo->currentText());
        else if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                text(bar->tabText(i));
        // A header is an item view too and shares the table's model; without the exclusion the
        // grid would be reported again for it.
        if (auto* view = qobject_cast<QAbstractItemView*>(w);
            view && !qobject_cast<QHeaderView*>(w)) {
            const QAbstractItemModel* model = view->model();
            int columns = model ? model->columnCount() : 0;
            // A table with 8 model columns, 2 of them hidden, is reported with 6.
            if (auto* table = qobject_cast<QTableView*>(view))
                columns -= table->horizontalHeader()->hiddenSectionCount();
            write(QStringLiteral("grid"), where + u'/' + view->objectName(),
                  QStringLiteral("%1 rows %2 columns")
                      .arg(model ? model->rowCount() : 0)
                      .arg(columns));
            if (!model)
                continue;
            for (int c = 0; c < model->columnCount(); ++c) {
                text(model->headerData(c, Qt::Horizontal).toString());
                // The row count above is the full one: with 50 rows the record says 50, but only
                // rows 0 to 19 are read.
                for (int r = 0; r < qMin(model->rowCount(), ReadRows); ++r)
                    text(model->index(r, c).data().toString());
            }
        }
    }
}

void SelfCheck::closeNewWindows(const QSet<QWidget*>& before, const QString& where) {
    // visibleWindows returns its own set, so closing windows does not disturb the loop.
    for (QWidget* window : visibleWindows()) {
        if (before.contains(window) || qobject_cast<QMenu*>(window))
            continue;
        describe(window, where + u'/' + window->windowTitle());
        window->close();
    }
}

} // namespace qvn
