/*
 * Builds one menu that serves both the tray icon and the window's context menu, and forwards
 * clicks as signals without acting on them. The constructor makes the menu first, since the
 * actions and the icon depend on it, and shows the icon last. The quit flag is a property on that
 * menu: it starts at 0, and markQuitting() sets it to 1 with no way back here.
 */
#include "app/TrayMenu.h"

#include "widgets/AppIcon.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace qvn {

namespace {
constexpr char QuitFlagProperty[] = "Tag";
} // namespace

TrayMenu::TrayMenu(QWidget* window)
    : QObject(window) {
    setObjectName(QStringLiteral("TrayMenu"));
    PopupMenuMain = new QMenu(window);
    PopupMenuMain->setObjectName(QStringLiteral("PopupMenuMain"));
    PopupMenuMain->setProperty(QuitFlagProperty, 0);
    // A QMenu hides the tooltips of its actions by default; without this the one on PUOeffnen
    // would not show.
    PopupMenuMain->setToolTipsVisible(true);
    const auto item = [this](const char* name, const QString& caption) {
        QAction* action = PopupMenuMain->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    PUCaption = item("PUCaption", QStringLiteral("Quorvin"));
    PopupMenuMain->addSeparator();
    PUOeffnen = item("PUOeffnen", QStringLiteral("Ö&ffnen"));
    PUOeffnen->setToolTip(QStringLiteral("Quorvin öffnen"));
    PUAnrufliste = item("PUAnrufliste", QStringLiteral("&Anrufliste"));
    PUAnrufliste->setVisible(false);
    PUEinstellungen = item("PUEinstellungen", QStringLiteral("&Einstellungen"));
    PopUpMainBeenden = item("PopUpMainBeenden", QStringLiteral("&Beenden"));

    connect(PUCaption, &QAction::triggered, this, &TrayMenu::infoRequested);
    connect(PUOeffnen, &QAction::triggered, this, &TrayMenu::openRequested);
    connect(PUEinstellungen, &QAction::triggered, this, &TrayMenu::settingsRequested);
    connect(PopUpMainBeenden, &QAction::triggered, this, &TrayMenu::quitRequested);

    // Without this policy the window does not emit customContextMenuRequested. The signal's
    // position is relative to the window, while popup() needs screen coordinates.
    window->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(window, &QWidget::customContextMenuRequested, this,
            [this, window](const QPoint& pos) { PopupMenuMain->popup(window->mapToGlobal(pos)); });

    TrayIcon = new QSystemTrayIcon(appIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setContextMenu(PopupMenuMain);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons are ignored: a request for the context menu arrives as Context,
                // which the menu set above already answers.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    Q_EMIT openRequested();
            });
    TrayIcon->show();
}

void TrayMenu::setCaption(const QString& caption) {
    PUCaption->setText(caption);
    TrayIcon->setToolTip(caption);
}

void TrayMenu::markQuitting() {
    PopupMenuMain->setProperty(QuitFlagProperty, 1);
}

bool TrayMenu::quitting() const {
    return PopupMenuMain->property(QuitFlagProperty).toInt() != 0;
}

void TrayMenu::hideIcon() {
    TrayIcon->hide();
}

} // namespace qvn
