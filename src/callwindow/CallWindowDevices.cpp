// The call window's side of the device links: button binding, device switch, Enter action,
// button images, online/offline and forwarding menus.
#include "base/Prompter.h"
#include "callwindow/ActionMirror.h"
#include "callwindow/CallStatusBar.h"
#include "callwindow/CallWindowSettings.h"
#include "callwindow/CallWindowUi.h"
#include "callwindow/ImageLists.h"
#include "callwindow/TCallWindowForm.h"
#include "links/DeviceLink.h"
#include "links/DeviceLinks.h"
#include "links/LinkActions.h"
#include "links/sip/TFLinkSip.h"
#include "links/stap/TFLinkStap.h"
#include "links/tapi/TFLinkTapi.h"
#include "widgets/Styles.h"

#include <QAction>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

namespace qvn {

namespace {
const QString InfoCaption = QStringLiteral("Information");
const QString AlreadyOnline = QStringLiteral("Device ist aktiv.");
const QString AlreadyOffline = QStringLiteral("Device ist bereits deaktiviert.");
const QString NoDeviceChosen =
    QStringLiteral("Kein Device selektiert.\nBitte wählen Sie in den Einstellungen auf der Seite "
                   "\"Device\" die Steuerungsart.");

// Styles known by name to need the grey button images; every other dark style needs them too.
const QStringList GreyImageStyles = {QStringLiteral("Onyx Blue"),
                                     QStringLiteral("Windows10 SlateGray"),
                                     QStringLiteral("Charcoal Dark Slate"),
                                     QStringLiteral("Auric"),
                                     QStringLiteral("Metropolis UI Black"),
                                     QStringLiteral("Windows10 Dark"),
                                     QStringLiteral("Glossy"),
                                     QStringLiteral("Cobalt XEMedia"),
                                     QStringLiteral("Glow"),
                                     QStringLiteral("Carbon"),
                                     QStringLiteral("TabletDark"),
                                     QStringLiteral("Amakrits")};

// The displays keep the style's own text and base colours (and follow a change of style): a
// fixed grey behind a dark style's light text could not be read.
void styleDisplay(QWidget* display) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    display->setFont(font);
}
} // namespace

void TCallWindowForm::connectDeviceSignals() {
    // The order matters: binding first gives the buttons the actions of the new links, then the
    // images are set on those actions and on the buttons.
    connect(&m_links, &DeviceLinks::linksChanged, this, [this] {
        BindDeviceControls();
        ApplyButtonImages();
        repaintStatusBar();
    });
    connect(m_ui->StatusBar, &CallStatusBar::clicked, this, &TCallWindowForm::statusBarClicked);
    connectUnboundButtons();
}

// The click signal also comes from a button bound to a device, whose action then does the work.
// Checking defaultAction at the time of the click keeps the notice to buttons without a device, so
// the connection can stay for good.
void TCallWindowForm::connectUnboundButtons() {
    for (QToolButton* button : {m_ui->ButAnrufen, m_ui->ButAuflegen})
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (!button->defaultAction())
                tellNoDevice();
        });
}

void TCallWindowForm::tellNoDevice() {
    prompter().message(caption::Info, NoDeviceChosen);
}

// Returns null when no existing link has that name; callers must check, as the links come and go
// with the settings.
DeviceLink* TCallWindowForm::linkNamed(const QString& device) const {
    for (DeviceLink* link : m_links.existing()) {
        if (linkKindName(link->kind()) == device)
            return link;
    }
    return nullptr;
}

// Stap and Desk links share one tab, so three tabs serve four kinds.
QWidget* TCallWindowForm::connectionTab(const DeviceLink* link) const {
    switch (link->kind()) {
    case LinkKind::Tapi:
        return m_ui->TSTapiLines;
    case LinkKind::Stap:
    case LinkKind::Desk:
        return m_ui->TSStapLines;
    case LinkKind::Sip:
        return m_ui->TSSipLines;
    }
    return nullptr;
}

// Brings the window in line with the links there are now, and runs again on each linksChanged. The
// steps it calls must therefore bear repetition: views already adopted and links already connected
// are skipped.
void TCallWindowForm::BindDeviceControls() {
    DeviceLink* first = m_links.firstDevice();
    DeviceLink* sip = m_links.sip();
    adoptConnectionViews();
    // Both links are connected, not just the one the buttons get, so state changes of the other
    // device reach the window too.
    for (DeviceLink* link : {first, sip}) {
        if (link)
            connectLink(link);
    }
    // The switch buttons make sense only with two devices to choose from.
    const bool twoDevices = first && sip;
    m_ui->SBFirstDevice->setVisible(twoDevices);
    m_ui->SBSecondDevice->setVisible(twoDevices);
    // The first device has precedence, and the softphone gets the buttons when it is alone. With
    // neither, the method ends here and the buttons and menu items keep what they have.
    DeviceLink* bound = first ? first : sip;
    if (!bound)
        return;
    // Has to come before the menu items are given their targets below, since those are read from
    // the buttons' default actions.
    bindButtons(bound);
    m_currentDevice = linkKindName(bound->kind());
    if (first) {
        // The button's text doubles as the device name: popupStatusFrom reads it back to know
        // which device is meant.
        m_ui->SBFirstDevice->setText(m_currentDevice);
        m_ui->SBFirstDevice->setChecked(true);
    }
    showConnectionTab(connectionTab(bound));
    // The order must match m_controlMenuItems, which is filled elsewhere, and it differs from
    // callButtonActions: index 3 is ButHolen here but ButRufumleitung there.
    const QList<QToolButton*> buttons = {
        m_ui->ButAnrufen,   m_ui->ButAuflegen,     m_ui->ButVerbinden,
        m_ui->ButHolen,     m_ui->ButRufumleitung, m_ui->ButHalten,
        m_ui->ButKonferenz, m_ui->ButRecord,       m_ui->ButKeypad};
    for (int i = 0; i < buttons.size(); ++i)
        m_controlMenuItems[i]->setTarget(buttons[i]->defaultAction());
}

void TCallWindowForm::SwitchDeviceControls(const QString& device) {
    // A name without a link changes nothing, so the buttons stay with the present device.
    DeviceLink* link = linkNamed(device);
    if (!link)
        return;
    bindButtons(link);
    m_currentDevice = device;
    showConnectionTab(connectionTab(link));
}

// The one table that ties buttons to action names. bindButtons uses it to fetch a link's actions,
// ApplyButtonImages to find the image of a button without a link.
QList<std::pair<QToolButton*, QString>> TCallWindowForm::callButtonActions() const {
    return {{m_ui->ButAnrufen, QStringLiteral("CallAction")},
            {m_ui->ButAuflegen, QStringLiteral("HangUpAction")},
            {m_ui->ButVerbinden, QStringLiteral("TransferAction")},
            {m_ui->ButRufumleitung, QStringLiteral("CallForwardAction")},
            {m_ui->ButHalten, QStringLiteral("HoldAction")},
            {m_ui->ButKonferenz, QStringLiteral("ConferenceAction")},
            {m_ui->ButRecord, QStringLiteral("RecordAction")},
            {m_ui->ButKeypad, QStringLiteral("KeypadAction")},
            {m_ui->ButHolen, QStringLiteral("PickupAction")}};
}

void TCallWindowForm::bindButtons(DeviceLink* link) {
    // As default action, the link's action gives the button its text, image and enabling and is
    // triggered by a click.
    for (const auto& [button, name] : callButtonActions())
        button->setDefaultAction(link->action(name));
}

void TCallWindowForm::showConnectionTab(QWidget* tab) {
    // Visibility is set first, so the tab chosen below is already showing when it becomes current.
    for (QWidget* each : {m_ui->TSTapiLines, m_ui->TSSipLines, m_ui->TSStapLines})
        m_ui->PCStatusLines->setTabVisible(m_ui->PCStatusLines->indexOf(each), each == tab);
    m_ui->PCStatusLines->setCurrentWidget(tab);
}

// The links fill widgets of their own; the window shows them on its connection tabs.
void TCallWindowForm::adoptConnectionViews() {
    for (DeviceLink* link : m_links.existing()) {
        QWidget* view = link->connectionView();
        QWidget* tab = connectionTab(link);
        // A view already on its tab is skipped; otherwise each change of links would connect its
        // line buttons once more, and one click would act several times.
        if (!view || view->parentWidget() == tab)
            continue;
        // findChildren looks only below the view, so a view that is a text display itself needs
        // its own check.
        if (qobject_cast<QPlainTextEdit*>(view))
            styleDisplay(view);
        for (auto* display : view->findChildren<QPlainTextEdit*>())
            styleDisplay(display);
        tab->layout()->addWidget(view);
        // A change of parent hides a widget, so the view has to be shown after it has joined the
        // tab.
        view->show();
        connectLineButtons(view);
    }
}

// Connects a link's signals once; a freed link takes its connections along.
void TCallWindowForm::connectLink(DeviceLink* link) {
    // Entries that have become null are dropped first, so the list does not grow as links are
    // freed and made anew.
    m_connectedLinks.removeAll(nullptr);
    // Connecting a link again would run each handler twice per signal.
    if (m_connectedLinks.contains(link))
        return;
    m_connectedLinks << link;
    link->setDialField(m_ui->EdiNumberToDial);
    connect(link, &DeviceLink::deviceStateChanged, this, &TCallWindowForm::repaintStatusBar);
    connect(link, &DeviceLink::lineState, this, &TCallWindowForm::watchCallProgress);
    // a link may carry a call already
    watchCallProgress();
    // Keeps the check mark in the menu true to the device, also when the change did not come from
    // the menu.
    connect(link, &DeviceLink::onlineChanged, this, [this](bool online) {
        (online ? m_ui->OnlineMenu : m_ui->OfflineMenu)->setChecked(true);
        repaintStatusBar();
    });
    if (auto* stap = qobject_cast<TFLinkStap*>(link)) {
        // Once the number is dialled, Enter returns to the action chosen in the settings, which
        // ends the override set by editBeforeCall.
        connect(stap, &TFLinkStap::dialedFromCallWindow, this, [this] { SetEnterAction(-1); });
        connect(stap, &TFLinkStap::displayShown, m_ui->ActSoftphone, &QAction::trigger);
        connect(stap, &TFLinkStap::displayCleared, m_ui->ActHome, &QAction::trigger);
    }
    connectPresentation(link);
}

void TCallWindowForm::SetEnterAction(int action) {
    // -1 stands for the choice in the settings. It is read now and stored, so a later change there
    // takes effect at the next call with -1.
    m_enterAction = action == -1 ? m_settings.enterActionChoice() : action;
}

// Must run again after a change of style or of links, because new actions carry no image from this
// set until then.
void TCallWindowForm::ApplyButtonImages() {
    // until a style is chosen the buttons show the set of the style the program starts with
    const QString chosen = m_settings.styleName();
    const QString style = chosen.isEmpty() ? DefaultStyleName : chosen;
    // The list forces the grey images for the styles named in it, whatever isDarkStyle says of
    // them.
    const bool grey = GreyImageStyles.contains(style) || isDarkStyle(style);
    // The actions of the existing links are covered, not just the bound ones, so
    // SwitchDeviceControls needs no new images.
    for (DeviceLink* link : m_links.existing()) {
        for (QAction* action : link->actions())
            action->setIcon(ImageLists::buttonImage(action->property("ImageIndex").toInt(), grey));
    }
    // buttons bound to no link yet show their images too
    for (const auto& [button, name] : callButtonActions())
        button->setIcon(ImageLists::buttonImage(linkActionImage(name), grey));
    m_ui->ButSuchen->setIcon(ImageLists::buttonImage(ImageLists::SearchImage, grey));
}

void TCallWindowForm::popupStatusFrom(QToolButton* deviceButton, const QPoint& globalPos) {
    // Remembered because the menu's items run later and do not know which button opened the menu;
    // goOnline and goOffline read it.
    m_popupDevice = deviceButton->text();
    m_ui->PopupStatus->popup(globalPos);
}

// TAPI and the softphone go online and offline from the menu; a device already in the wanted
// state is only reported.
void TCallWindowForm::goOnline() {
    guarded([this] {
        TFLinkTapi* tapi = m_links.tapi();
        TFLinkSip* sip = m_links.sip();
        // The name must match and the link must exist; otherwise the command does nothing, as for
        // a device that is neither TAPI nor SIP.
        if (m_popupDevice == u"TAPI" && tapi) {
            if (tapi->isDeviceActive())
                prompter().message(InfoCaption, AlreadyOnline);
            else
                tapi->ActivateDevice(); // the line chosen in the settings
        } else if (m_popupDevice == u"SIP" && sip) {
            if (sip->clientActive())
                prompter().message(InfoCaption, AlreadyOnline);
            else
                sip->ActivateDevice();
        }
    });
}

void TCallWindowForm::goOffline() {
    guarded([this] {
        TFLinkTapi* tapi = m_links.tapi();
        TFLinkSip* sip = m_links.sip();
        if (m_popupDevice == u"TAPI" && tapi) {
            if (tapi->isDeviceActive())
                tapi->DeactivateDevice();
            else
                prompter().message(InfoCaption, AlreadyOffline);
        } else if (m_popupDevice == u"SIP" && sip) {
            // A client that is registered but not active counts as online here and is switched
            // off. goOnline asks for clientActive alone, so it would activate the same client.
            if (sip->clientActive() || sip->registered())
                sip->DeactivateDevice();
            else
                prompter().message(InfoCaption, AlreadyOffline);
        }
    });
}

void TCallWindowForm::connectForwardingMenu() {
    // The items are matched by position: the menu needs at least three actions, in the order set,
    // clear, show. Inserting an item among them means changing the commands as well.
    const QList<QAction*> items = m_ui->PopupRufumleitung->actions();
    const std::array<void (TFLinkTapi::*)(), 3> commands = {
        &TFLinkTapi::SetForwarding, &TFLinkTapi::ClearForwarding, &TFLinkTapi::ShowForwarding};
    for (int i = 0; i < 3; ++i) {
        // The TAPI link is looked up when the item is chosen, so the menu also works with a link
        // made later and does nothing without one. The command is copied, because the array ends
        // with this method.
        connect(items[i], &QAction::triggered, this, [this, command = commands[i]] {
            if (TFLinkTapi* tapi = m_links.tapi())
                guarded([tapi, command] { (tapi->*command)(); });
        });
    }
}

} // namespace qvn
