// The tray icon and its menu, which is also the settings window's context menu.
#include "core/mainform/TMainForm.h"

#include "callwindow/TCallWindowForm.h"
#include "core/AppIcon.h"
#include "core/settings/PageInfo.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTabWidget>

namespace qvn {

// Runs before restoreSettings and creationEvent, since quitFlag() reads the menu and
// fillVersionTexts writes to PUCaption and TrayIcon. The click handlers look up pages and windows
// only when they fire, so a call window set later is still found.
void TMainForm::buildTray() {
    PopupMenuMain = new QMenu(this);
    PopupMenuMain->setObjectName(QStringLiteral("PopupMenuMain"));
    // 0 means that closing the window only hides it; see quitFlag().
    PopupMenuMain->setProperty("Tag", 0);
    PopupMenuMain->setToolTipsVisible(true);
    const auto item = [this](const char* name, const QString& caption) {
        QAction* action = PopupMenuMain->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    // A placeholder until fillVersionTexts puts in the description and version.
    PUCaption = item("PUCaption", QStringLiteral("Quorvin"));
    PopupMenuMain->addSeparator();
    PUOeffnen = item("PUOeffnen", QStringLiteral("Ö&ffnen"));
    PUOeffnen->setToolTip(QStringLiteral("Quorvin öffnen"));
    PUAnrufliste = item("PUAnrufliste", QStringLiteral("&Anrufliste"));
    PUAnrufliste->setVisible(false);
    PUEinstellungen = item("PUEinstellungen", QStringLiteral("&Einstellungen"));
    PopUpMainBeenden = item("PopUpMainBeenden", QStringLiteral("&Beenden"));

    connect(PUCaption, &QAction::triggered, this, [this] { showSettings(pageInfo); });
    connect(PUOeffnen, &QAction::triggered, this, &TMainForm::showCallWindow);
    connect(PUEinstellungen, &QAction::triggered, this, [this] { showSettings(); });
    connect(PopUpMainBeenden, &QAction::triggered, this, &TMainForm::quit);

    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal reports the position relative to this widget, while popup() expects screen
    // coordinates.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenuMain->popup(mapToGlobal(pos)); });

    TrayIcon = new QSystemTrayIcon(appIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setContextMenu(PopupMenuMain);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a middle click, are ignored. A double click may report
                // both accepted reasons, which merely brings the call window forward twice.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    showCallWindow();
            });
    TrayIcon->show();
    setWindowIcon(appIcon());
}

// Without a page the current tab stays. showNormal() covers a hidden as well as a minimised
// window; raise() and activateWindow() then ask for the top position and the focus.
void TMainForm::showSettings(QWidget* page) {
    if (page)
        PCSettings->setCurrentWidget(page);
    showNormal();
    raise();
    activateWindow();
}

// Does nothing until setCallWindow has supplied a window.
void TMainForm::showCallWindow() {
    if (callWindow)
        callWindow->bringToFront();
}

} // namespace qvn
