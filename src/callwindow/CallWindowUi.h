#pragma once

#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace qvn {

class CallListPage;
class CallStatusBar;
class ContactPanel;
class PhonebookPage;
class TDFZielUse;

// The call window's controls, its own business: only the window's own files include this;
// others reach the window through its public functions and signals, and tests find a control
// by its objectName as a user does.
struct CallWindowUi {
    // Top bar
    QWidget* PanelTop = nullptr;
    QToolButton* imgMenu = nullptr;
    QToolButton* SBFirstDevice = nullptr;
    QToolButton* SBSecondDevice = nullptr;
    QMenu* PopupStatus = nullptr;
    QAction* OnlineMenu = nullptr;
    QAction* OfflineMenu = nullptr;
    // Dial row and call controls
    QWidget* PanelTop1 = nullptr;
    QLineEdit* EdiNumberToDial = nullptr;
    QToolButton* ButSuchen = nullptr;
    QToolButton* ButAnrufen = nullptr;
    QToolButton* ButAuflegen = nullptr;
    QToolButton* ButVerbinden = nullptr;
    QToolButton* ButHolen = nullptr;
    QToolButton* ButRufumleitung = nullptr;
    QToolButton* ButHalten = nullptr;
    QToolButton* ButKonferenz = nullptr;
    QToolButton* ButRecord = nullptr;
    QToolButton* ButKeypad = nullptr;
    QMenu* PopupRufumleitung = nullptr;
    // Pages
    QTabWidget* PCClient = nullptr;
    QWidget* TSAnrufliste = nullptr;
    // The journal grid; none without a data module.
    CallListPage* CallList = nullptr;
    QWidget* TSSoftphone = nullptr;
    QWidget* TSTelefonbuch = nullptr;
    // The phonebook hits; none without a data module.
    PhonebookPage* Phonebook = nullptr;
    // The speed-dial keys, docked as the page "Zieltasten" once created.
    QPointer<TDFZielUse> SpeedDial;
    QWidget* PanSoftphone = nullptr;
    QSplitter* SplitterSoftphone = nullptr;
    QTabWidget* PCStatusLines = nullptr;
    QWidget* TSTapiLines = nullptr;
    QWidget* TSSipLines = nullptr;
    QWidget* TSStapLines = nullptr;
    ContactPanel* PanKontaktView = nullptr;
    QWidget* PanDock = nullptr;
    // Left menu
    QWidget* SplitView = nullptr;
    QWidget* CatMenuItems = nullptr;
    QWidget* CatMenuAlarme = nullptr;
    QAction* ActHome = nullptr;
    QAction* ActTelefonbuch = nullptr;
    QAction* ActSoftphone = nullptr;
    QAction* ActTethering = nullptr;
    QAction* ActZieltasten = nullptr;
    QAction* ActKontakte = nullptr;
    QAction* ActionAlarmHilfe = nullptr;
    QAction* ActionAlarmFeuer = nullptr;
    QAction* ActionAlarmPolizei = nullptr;
    QAction* ActionAlarmAmok = nullptr;
    QAction* ActionAlarmLog = nullptr;
    QMenu* PopupAlarme = nullptr;
    // Main menu (hidden until Alt)
    QMenuBar* MainMenu = nullptr;
    QMenu* MenuSteuerung = nullptr;
    QMenu* MenuDirektwahl = nullptr;
    CallStatusBar* StatusBar = nullptr;
    // Said above the status bar while the journal cannot take the calls.
    QLabel* LabJournalAus = nullptr;
    // Said once above the status bar when a caller is a contact that is not shown because
    // CBKontaktSuchen is off: where to switch it on.
    QLabel* LabKontaktHinweis = nullptr;
    QTimer* TimFirstGroup = nullptr;
    // Refreshes the state and duration of a running call in the status bar.
    QTimer* TimCallProgress = nullptr;
};

} // namespace qvn
