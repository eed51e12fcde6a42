// Pages, left menu, main menu and keyboard of the call window.
#include "callwindow/CallWindowUi.h"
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
// Switches pages, folds the left menu, shows or hides the main menu and handles the window's keys.
// Actions from the left menu lead to showOnlyPage or activatePageByCaption, and Enter in the dial
// field goes through eventFilter to pressEnterButton, which clicks a visible control instead of
// repeating its work. The methods share the widgets in m_ui, so these must be built before
// anything is connected here.
constexpr int SplitViewClosedWidth = 53;
constexpr int SplitViewOpenWidth = 115;
} // namespace

// The three own pages are reached by pointer, the other two by tab caption. That lookup happens on
// each trigger, so such a page may be added after this method has run.
void TCallWindowForm::connectPageActions() {
    connect(m_ui->ActHome, &QAction::triggered, this, [this] { showOnlyPage(m_ui->TSAnrufliste); });
    connect(m_ui->ActTelefonbuch, &QAction::triggered, this,
            [this] { showOnlyPage(m_ui->TSTelefonbuch); });
    connect(m_ui->ActSoftphone, &QAction::triggered, this,
            [this] { showOnlyPage(m_ui->TSSoftphone); });
    connect(m_ui->ActTethering, &QAction::triggered, this,
            [this] { activatePageByCaption(QStringLiteral("Präsenz-Status")); });
    connect(m_ui->ActZieltasten, &QAction::triggered, this,
            [this] { activatePageByCaption(QStringLiteral("Zieltasten")); });
    // Shown by the colleague network once it runs with alarms and presence.
    m_ui->ActTethering->setVisible(false);
    m_ui->CatMenuAlarme->hide();
}

// Shows one of the three own pages; docked pages keep their tabs.
void TCallWindowForm::showOnlyPage(QWidget* page) {
    // For TSTelefonbuch this hides the tabs of TSAnrufliste and TSSoftphone and shows its own.
    for (QWidget* own : {m_ui->TSAnrufliste, m_ui->TSSoftphone, m_ui->TSTelefonbuch})
        m_ui->PCClient->setTabVisible(m_ui->PCClient->indexOf(own), own == page);
    // Hiding the current tab makes Qt select another one, so the wanted page is set last.
    m_ui->PCClient->setCurrentWidget(page);
}

// The caption must match exactly and the first match wins. Without a match the current page stays.
void TCallWindowForm::activatePageByCaption(const QString& caption) {
    for (int i = 0; i < m_ui->PCClient->count(); ++i) {
        if (m_ui->PCClient->tabText(i) == caption) {
            m_ui->PCClient->setCurrentIndex(i);
            return;
        }
    }
}

void TCallWindowForm::setSplitViewOpen(bool open) {
    m_splitViewOpen = open;
    m_ui->SplitView->setFixedWidth(open ? SplitViewOpenWidth : SplitViewClosedWidth);
    const Qt::ToolButtonStyle style = open ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    // The search covers nested children, so it reaches the buttons in both group boxes. Buttons
    // added later keep their own style until the next call.
    for (QToolButton* button : m_ui->SplitView->findChildren<QToolButton*>())
        button->setToolButtonStyle(style);
    m_ui->imgMenu->setToolTip(open ? QStringLiteral("Menü-Beschriftung verbergen ...")
                                   : QStringLiteral("Menü erweitern ..."));
}

void TCallWindowForm::ShowMainMenuItems(bool visible) {
    for (QAction* item : m_ui->MainMenu->actions())
        item->setVisible(visible);
    m_ui->MainMenu->setVisible(visible);
}

void TCallWindowForm::connectDialField() {
    // Also fires when code sets the text, so the search button stays in step with the field.
    connect(m_ui->EdiNumberToDial, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_ui->ButSuchen->setEnabled(!text.isEmpty()); });
}

// Enter presses the button of the Enter action.
void TCallWindowForm::pressEnterButton() {
    // the search needs no device
    if (m_enterAction == EnterSearch) {
        // click() does nothing on a disabled button, so Enter with an empty field starts no
        // search.
        m_ui->ButSuchen->click();
        return;
    }
    if (m_links.existing().isEmpty()) {
        tellNoDevice();
        return;
    }
    switch (m_enterAction) {
    case EnterHangUp:
        m_ui->ButAuflegen->click();
        break;
    case EnterHold:
        m_ui->ButHalten->click();
        break;
    // Every remaining Enter action falls back to ButAnrufen.
    default:
        m_ui->ButAnrufen->click();
        break;
    }
}

bool TCallWindowForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->EdiNumberToDial && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pressEnterButton();
            // Consumes the key, so the line edit does not handle it as well.
            return true;
        }
    } else if (event->type() == QEvent::Resize && watched == m_ui->PanelTop1) {
        layoutCallControls();
    }
    return QMainWindow::eventFilter(watched, event);
}

// Alt shows the main menu, Escape hides it again and returns to the dial field.
void TCallWindowForm::keyPressEvent(QKeyEvent* event) {
    // Keys arrive here only if the focused widget has not accepted them.
    if (event->key() == Qt::Key_Alt) {
        ShowMainMenuItems(true);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        ShowMainMenuItems(false);
        m_ui->EdiNumberToDial->setFocus();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qvn
