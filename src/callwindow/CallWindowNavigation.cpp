// Pages, left menu, main menu and keyboard of the call window.
#include "callwindow/TCallWindowForm.h"

#include "base/Prompter.h"
#include "links/DeviceLinks.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

namespace qvn {

namespace {
// Fixed widths of the left menu in pixels: at 53 its buttons show icons alone, at 115 there is
// room for the text beside them.
constexpr int SplitViewClosedWidth = 53;
constexpr int SplitViewOpenWidth = 115;
} // namespace

// The three own pages go through showOnlyPage(). The other two are looked up by caption when the
// action fires, so such a page may be added to PCClient after this has run.
void TCallWindowForm::connectPageActions() {
    connect(ActHome, &QAction::triggered, this, [this] { showOnlyPage(TSAnrufliste); });
    connect(ActTelefonbuch, &QAction::triggered, this, [this] { showOnlyPage(TSTelefonbuch); });
    connect(ActSoftphone, &QAction::triggered, this, [this] { showOnlyPage(TSSoftphone); });
    connect(ActTethering, &QAction::triggered, this,
            [this] { activatePageByCaption(QStringLiteral("Präsenz-Status")); });
    connect(ActZieltasten, &QAction::triggered, this,
            [this] { activatePageByCaption(QStringLiteral("Zieltasten")); });
    // Shown by the colleague network once it runs with alarms and presence.
    ActTethering->setVisible(false);
    CatMenuAlarme->hide();
}

// Shows one of the three own pages; docked pages keep their tabs.
void TCallWindowForm::showOnlyPage(QWidget* page) {
    // Hiding the tab of the current page makes the tab control move to another one, so the wanted
    // page is selected only after all three tabs are set.
    for (QWidget* own : {TSAnrufliste, TSSoftphone, TSTelefonbuch})
        PCClient->setTabVisible(PCClient->indexOf(own), own == page);
    PCClient->setCurrentWidget(page);
}

// The caption must equal the tab text exactly, letter case included. The first match wins, and
// without a match the current page stays.
void TCallWindowForm::activatePageByCaption(const QString& caption) {
    for (int i = 0; i < PCClient->count(); ++i) {
        if (PCClient->tabText(i) == caption) {
            PCClient->setCurrentIndex(i);
            return;
        }
    }
}

void TCallWindowForm::setSplitViewOpen(bool open) {
    m_splitViewOpen = open;
    SplitView->setFixedWidth(open ? SplitViewOpenWidth : SplitViewClosedWidth);
    const Qt::ToolButtonStyle style = open ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    // findChildren() searches nested children too. A button added later keeps its own style until
    // the next call.
    for (QToolButton* button : SplitView->findChildren<QToolButton*>())
        button->setToolButtonStyle(style);
    imgMenu->setToolTip(open ? QStringLiteral("Menü-Beschriftung verbergen ...")
                             : QStringLiteral("Menü erweitern ..."));
}

void TCallWindowForm::ShowMainMenuItems(bool visible) {
    for (QAction* item : MainMenu->actions())
        item->setVisible(visible);
    MainMenu->setVisible(visible);
}

void TCallWindowForm::connectDialField() {
    // textChanged also fires for changes made in code, so the clear() in hideEvent() disables the
    // search button as well.
    connect(EdiNumberToDial, &QLineEdit::textChanged, this,
            [this](const QString& text) { ButSuchen->setEnabled(!text.isEmpty()); });
}

// Enter presses the button of the Enter action.
void TCallWindowForm::pressEnterButton() {
    // the search needs no device
    if (m_enterAction == EnterSearch) {
        // click() does nothing on a disabled button, so Enter starts no search once the field has
        // been emptied.
        ButSuchen->click();
        return;
    }
    // Hanging up, holding and dialling need a link, so the check stands before all three and after
    // the search.
    if (m_links.existing().isEmpty()) {
        tellNoDevice();
        return;
    }
    switch (m_enterAction) {
    case EnterHangUp:
        ButAuflegen->click();
        break;
    case EnterHold:
        ButHalten->click();
        break;
    // Any other value dials, so an unexpected setting still gives Enter a use.
    default:
        ButAnrufen->click();
        break;
    }
}

// Sees events before the watched widget does. Returning true for Return and the keypad's Enter
// keeps the key from the dial field, so it cannot act on it a second time.
bool TCallWindowForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EdiNumberToDial && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pressEnterButton();
            return true;
        }
    } else if (event->type() == QEvent::Resize && watched == PanelTop1) {
        // The panel already has its new size here. The event still goes on to the base class and
        // the panel itself.
        layoutCallControls();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Alt shows the main menu, Escape hides it again and returns to the dial field.
void TCallWindowForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt) {
        ShowMainMenuItems(true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        ShowMainMenuItems(false);
        EdiNumberToDial->setFocus();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qvn
