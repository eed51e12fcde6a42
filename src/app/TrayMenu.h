#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace qvn {

// The tray icon and its menu, which is also the settings window's context menu. The menu's Tag
// marks that the program ends: closing the settings window then ends it instead of hiding.
class TrayMenu : public QObject {
    Q_OBJECT
public:
    explicit TrayMenu(QWidget* window);

    // The program's name and version on the caption item and as the icon's tooltip.
    void setCaption(const QString& caption);
    void markQuitting();
    bool quitting() const;
    void hideIcon();

    QMenu* PopupMenuMain;
    QAction* PUCaption;
    QAction* PUOeffnen;
    QAction* PUAnrufliste;
    QAction* PUEinstellungen;
    QAction* PopUpMainBeenden;
    QSystemTrayIcon* TrayIcon;

Q_SIGNALS:
    // "Öffnen" or a click on the icon: the call window.
    void openRequested();
    void settingsRequested();
    // The caption item: the settings window's "Info" page.
    void infoRequested();
    void quitRequested();
};

} // namespace qvn
