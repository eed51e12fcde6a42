#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>

class QAction;
class QFile;
class QWidget;

namespace qvn {

class TCallWindowForm;
class TDMDbIsam;
class TMainForm;

// A walk through the running program for the test of the whole program, started only when the
// environment variable QUORVIN_SELFCHECK names a report file (never in normal use). Once the
// data store is prepared it opens every settings page and each of their tabs, the settings form
// of every phonebook kind, and every window the call window's menus and category buttons offer;
// it writes one line per grid (rows and columns), per text shown and per message box (each box
// is answered at once until the quit began, so nothing waits), and finally leaves the LDAP settings
// form open and writes "ready": the test then ends the program as a user or the desktop would.
class SelfCheck : public QObject {
    Q_OBJECT
public:
    static void startIfAsked(TMainForm& mainForm, TCallWindowForm& callWindow,
                             TDMDbIsam& dataModule);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SelfCheck(TMainForm& mainForm, TCallWindowForm& callWindow, const QString& reportPath);
    void planWalk();
    void planSettingsPage(int index);
    void planAction(const QString& where, QAction* action);
    void runNext();
    void write(const QString& kind, const QString& where, const QString& text = QString());
    // Every grid and text of `root` that is visible.
    void describe(QWidget* root, const QString& where);
    // Windows shown since `before` was taken are described and closed.
    void closeNewWindows(const QSet<QWidget*>& before, const QString& where);

    TMainForm& m_mainForm;
    TCallWindowForm& m_callWindow;
    QFile* m_report;
    QList<std::function<void()>> m_steps;
    QSet<QWidget*> m_windowsBefore;
};

} // namespace qvn
