// The call window's components and their placement.
#include "callwindow/ActionMirror.h"
#include "callwindow/AlarmPictures.h"
#include "callwindow/CallStatusBar.h"
#include "callwindow/CallWindowUi.h"
#include "callwindow/TCallWindowForm.h"
#include "callwindow/contact/ContactPanel.h"
#include "data/TDMDbIsam.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

namespace {
// Builds the call window's widgets in code: top bar, call controls, tabbed pages, left menu and
// main menu. The builders store what is needed later in the shared m_ui and connect signals to
// TCallWindowForm's own methods. Order matters: buildMainMenu reuses the QAction objects that
// buildLeftMenu creates, and buildConnectionPage needs the TSSoftphone page that buildPages has
// just added. Qt layouts place most of the widgets, but the call buttons get their geometry from
// layoutCallControls, which eventFilter runs when PanelTop1 is resized.
constexpr int DialRowHeight = 44;
constexpr int ButtonRowHeight = 58;
constexpr int RowGap = 2;

// The parent owns the widget. The object name also serves as a lookup key: layoutCallControls
// finds "PanOben" by it, so a rename has to be made in both places.
QWidget* panel(const QString& name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

// Buttons that start with enabled = false stay grey until other code enables them; of the call
// buttons only ButAnrufen and ButAuflegen start enabled.
QToolButton* callButton(const QString& name, const QString& caption, const QString& hint,
                        bool enabled, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setEnabled(enabled);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    // Without focus a click leaves the keyboard where it was, for instance in the dial field, so
    // the user can go on typing.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// SP_CustomBase as the default means "no standard icon". The alarm actions rely on this and set
// their own picture afterwards.
QAction* action(QObject* owner, const QString& name, const QString& caption, const QString& hint,
                QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
    // QAction joins a QActionGroup by itself when that group is its parent. The owner passed here
    // therefore decides whether actions exclude each other (a group) or stay independent (a plain
    // QObject).
    auto* result = new QAction(caption, owner);
    result->setObjectName(name);
    result->setToolTip(hint);
    result->setStatusTip(hint);
    if (icon != QStyle::SP_CustomBase)
        result->setIcon(QApplication::style()->standardIcon(icon));
    return result;
}

// Gives the page a margin-free vertical layout at once, so that later code can put content in with
// layout()->addWidget and have it fill the whole tab.
QWidget* page(QTabWidget* pages, const QString& name, const QString& caption) {
    QWidget* widget = panel(name, pages);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    pages->addTab(widget, caption);
    return widget;
}
} // namespace

// Creates the menu button, the online/offline menu and the two device buttons. The menu is not
// attached to a button here; popupStatusFrom is called with the device button that was
// right-clicked.
void TCallWindowForm::buildTopBar(QWidget* parent) {
    m_ui->PanelTop = panel(QStringLiteral("PanelTop"), parent);
    auto* row = new QHBoxLayout(m_ui->PanelTop);
    row->setContentsMargins(4, 2, 4, 2);
    m_ui->imgMenu = new QToolButton(m_ui->PanelTop);
    m_ui->imgMenu->setObjectName(QStringLiteral("imgMenu"));
    m_ui->imgMenu->setAutoRaise(true);
    m_ui->imgMenu->setText(QStringLiteral("☰"));
    m_ui->imgMenu->setToolTip(QStringLiteral("Menü erweitern ..."));
    // Toggles from m_splitViewOpen, which setSplitViewOpen itself updates, so the button and other
    // callers of that method cannot drift apart.
    connect(m_ui->imgMenu, &QToolButton::clicked, this,
            [this] { setSplitViewOpen(!m_splitViewOpen); });
    row->addWidget(m_ui->imgMenu);
    // The stretch takes the free width, which pushes the device buttons added below to the right
    // edge.
    row->addStretch();

    m_ui->PopupStatus = new QMenu(this);
    m_ui->PopupStatus->setObjectName(QStringLiteral("PopupStatus"));
    // The group is exclusive by default: checking one of the two entries unchecks the other.
    auto* onOff = new QActionGroup(m_ui->PopupStatus);
    m_ui->OnlineMenu = action(onOff, QStringLiteral("OnlineMenu"), QStringLiteral("Go&Online"), {});
    m_ui->OfflineMenu =
        action(onOff, QStringLiteral("OfflineMenu"), QStringLiteral("GoO&ffline"), {});
    for (QAction* item : {m_ui->OnlineMenu, m_ui->OfflineMenu}) {
        item->setCheckable(true);
        m_ui->PopupStatus->addAction(item);
    }
    // triggered comes only from a user's choice or trigger(), not from setChecked, so the check
    // mark can be updated from code without going online or offline.
    connect(m_ui->OnlineMenu, &QAction::triggered, this, &TCallWindowForm::goOnline);
    connect(m_ui->OfflineMenu, &QAction::triggered, this, &TCallWindowForm::goOffline);

    // Keeps exactly one device button checked. presentIncomingCall and presentCallEnd read these
    // check marks to learn which device is selected.
    auto* devices = new QButtonGroup(m_ui->PanelTop);
    // Captures by reference because it is called only inside this method. The slots connected in
    // it outlive the method and therefore capture button by value.
    const auto deviceButton = [&](const QString& name, const QString& caption,
                                  const QString& hint) {
        auto* button = new QToolButton(m_ui->PanelTop);
        button->setObjectName(name);
        button->setText(caption);
        button->setToolTip(hint);
        button->setCheckable(true);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        // Both buttons start hidden; this method does not show them again.
        button->hide();
        devices->addButton(button);
        // The caption is read at the time of the click and is itself the argument that selects the
        // device. Changing a button's text thus changes what SwitchDeviceControls receives.
        connect(button, &QToolButton::clicked, this,
                [this, button] { SwitchDeviceControls(button->text()); });
        // The signal delivers a position relative to the button, while a popup needs screen
        // coordinates, hence mapToGlobal.
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint& pos) {
                    popupStatusFrom(button, button->mapToGlobal(pos));
                });
        row->addWidget(button);
        return button;
    };
    m_ui->SBFirstDevice = deviceButton(QStringLiteral("SBFirstDevice"), QStringLiteral("TAPI"),
                                       QStringLiteral("TAPI aktivieren"));
    m_ui->SBSecondDevice = deviceButton(QStringLiteral("SBSecondDevice"), QStringLiteral("SIP"),
                                        QStringLiteral("SIP aktivieren"));
    // Only sets the initial check mark. setChecked does not emit clicked, so SwitchDeviceControls
    // does not run here.
    m_ui->SBFirstDevice->setChecked(true);
}

// Creates the dial row and the nine call buttons, without positions. Apart from the forwarding
// menu, the buttons' click handlers are not connected here.
void TCallWindowForm::buildCallControls(QWidget* parent) {
    m_ui->PanelTop1 = panel(QStringLiteral("PanelTop1"), parent);
    // Room for the dial row and two button rows, each with its gap: 44 + 2 * (58 + 2) = 164
    // pixels. layoutCallControls uses the same constants, and its last row ends exactly at 164.
    m_ui->PanelTop1->setFixedHeight(DialRowHeight + 2 * (ButtonRowHeight + RowGap));
    // PanelTop1 has no layout of its own, so its resize events must reach eventFilter; otherwise
    // the rows would never be placed.
    m_ui->PanelTop1->installEventFilter(this);

    QWidget* dialRow = panel(QStringLiteral("PanOben"), m_ui->PanelTop1);
    auto* row = new QHBoxLayout(dialRow);
    row->setContentsMargins(2, 2, 2, 2);
    m_ui->EdiNumberToDial = new QLineEdit(dialRow);
    m_ui->EdiNumberToDial->setObjectName(QStringLiteral("EdiNumberToDial"));
    m_ui->EdiNumberToDial->setToolTip(QStringLiteral("Eingabezeile für Wahl oder Filter"));
    m_ui->EdiNumberToDial->setClearButtonEnabled(true);
    QFont large = m_ui->EdiNumberToDial->font();
    large.setPointSize(16);
    m_ui->EdiNumberToDial->setFont(large);
    // Lets eventFilter catch Return and Enter before the line edit handles them.
    m_ui->EdiNumberToDial->installEventFilter(this);
    row->addWidget(m_ui->EdiNumberToDial, 1);
    // Starts disabled to match the empty dial field; connectDialField enables it as soon as there
    // is text.
    m_ui->ButSuchen =
        callButton(QStringLiteral("ButSuchen"), QStringLiteral("Suche"),
                   QStringLiteral("Suchen über alle Datenquellen ..."), false, dialRow);
    // Overrides the text-under-icon style and 32 pixel icon of callButton, because this button
    // sits in the 44 pixel dial row instead of a 58 pixel button row.
    m_ui->ButSuchen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_ui->ButSuchen->setIconSize(QSize(24, 24));
    row->addWidget(m_ui->ButSuchen);

    m_ui->ButAnrufen = callButton(QStringLiteral("ButAnrufen"), QStringLiteral("Abheben"), {}, true,
                                  m_ui->PanelTop1);
    m_ui->ButAuflegen = callButton(QStringLiteral("ButAuflegen"), QStringLiteral("Auflegen"), {},
                                   true, m_ui->PanelTop1);
    m_ui->ButVerbinden = callButton(QStringLiteral("ButVerbinden"), QStringLiteral("Verbinden"),
                                    QStringLiteral("Verbinden"), false, m_ui->PanelTop1);
    m_ui->ButHolen = callButton(QStringLiteral("ButHolen"), QStringLiteral("Holen"),
                                QStringLiteral("Ruf heranholen"), false, m_ui->PanelTop1);
    m_ui->ButRufumleitung =
        callButton(QStringLiteral("ButRufumleitung"), QStringLiteral("Rufumltg."),
                   QStringLiteral("Rufumleitung einrichten / löschen"), false, m_ui->PanelTop1);
    m_ui->ButHalten = callButton(QStringLiteral("ButHalten"), QStringLiteral("Halten"),
                                 QStringLiteral("Halten"), false, m_ui->PanelTop1);
    m_ui->ButKonferenz = callButton(QStringLiteral("ButKonferenz"), QStringLiteral("Konferenz"),
                                    QStringLiteral("Konferenz"), false, m_ui->PanelTop1);
    m_ui->ButRecord = callButton(QStringLiteral("ButRecord"), QStringLiteral("Aufnahme"),
                                 QStringLiteral("Gespräch aufzeichnen"), false, m_ui->PanelTop1);
    m_ui->ButKeypad = callButton(QStringLiteral("ButKeypad"), QStringLiteral("Tastenfeld"),
                                 QStringLiteral("Tastenfeld einblenden"), false, m_ui->PanelTop1);

    m_ui->PopupRufumleitung = new QMenu(m_ui->ButRufumleitung);
    m_ui->PopupRufumleitung->setObjectName(QStringLiteral("PopupRufumleitung"));
    // QMenu does not show the tool tips of its entries unless told to.
    m_ui->PopupRufumleitung->setToolTipsVisible(true);
    for (const auto& [caption, hint] : {std::pair{"&aktivieren", "Rufumleitung aktivieren"},
                                        std::pair{"&löschen", "Rufumleitung löschen"},
                                        std::pair{"&anzeigen", "Rufumleitung anzeigen"}}) {
        // The literals contain umlauts, so they are decoded as UTF-8 explicitly.
        QAction* item = m_ui->PopupRufumleitung->addAction(QString::fromUtf8(caption));
        item->setToolTip(QString::fromUtf8(hint));
    }
    m_ui->ButRufumleitung->setMenu(m_ui->PopupRufumleitung);
    // Splits the button: the main part still emits clicked, and only the arrow opens the menu.
    m_ui->ButRufumleitung->setPopupMode(QToolButton::MenuButtonPopup);
    // Comes last, when the button and its menu entries exist.
    connectForwardingMenu();
}

// Each row's buttons share the panel's width, edge to edge.
void TCallWindowForm::layoutCallControls() {
    // Needs everything from buildCallControls, since it uses the dial row and all nine buttons
    // without checking for null.
    const int width = m_ui->PanelTop1->width();
    m_ui->PanelTop1->findChild<QWidget*>(QStringLiteral("PanOben"))
        ->setGeometry(0, 0, width, DialRowHeight);
    const auto placeRow = [width](const QList<QToolButton*>& buttons, int top) {
        // Integer division, then one pixel less per button. With a width of 400, five buttons get
        // 400 / 5 - 1 = 79 pixels and end at 395; four get 99 and end at 396. The list must not be
        // empty, as its size is the divisor.
        const int each = width / int(buttons.size()) - 1;
        int left = 0;
        for (QToolButton* button : buttons) {
            button->setGeometry(left, top, each, ButtonRowHeight);
            left += each;
        }
    };
    // The first row starts at 44 + 2 = 46 and ends at 104; the second starts at 44 + 58 + 4 = 106,
    // which leaves a gap of two pixels.
    placeRow({m_ui->ButAnrufen, m_ui->ButAuflegen, m_ui->ButVerbinden, m_ui->ButHolen,
              m_ui->ButRufumleitung},
             DialRowHeight + RowGap);
    placeRow({m_ui->ButHalten, m_ui->ButKonferenz, m_ui->ButRecord, m_ui->ButKeypad},
             DialRowHeight + ButtonRowHeight + 2 * RowGap);
}

// Creates the three pages that showOnlyPage switches between. Their captions are for display; the
// code reaches them through the pointers in m_ui.
void TCallWindowForm::buildPages(QWidget* parent) {
    m_ui->PCClient = new QTabWidget(parent);
    m_ui->PCClient->setObjectName(QStringLiteral("PCClient"));
    m_ui->PCClient->setTabPosition(QTabWidget::South);
    m_ui->TSAnrufliste =
        page(m_ui->PCClient, QStringLiteral("TSAnrufliste"), QStringLiteral("Anrufliste"));
    m_ui->TSSoftphone =
        page(m_ui->PCClient, QStringLiteral("TSSoftphone"), QStringLiteral("Softphone"));
    m_ui->TSTelefonbuch =
        page(m_ui->PCClient, QStringLiteral("TSTelefonbuch"), QStringLiteral("Telefonbuch"));
    // Must follow the creation of TSSoftphone, because it adds its panel to that page's layout.
    buildConnectionPage();
    // An empty container; its margin-free layout is ready for widgets that are added later.
    m_ui->PanDock = panel(QStringLiteral("PanDock"), parent);
    new QVBoxLayout(m_ui->PanDock);
    m_ui->PanDock->layout()->setContentsMargins(0, 0, 0, 0);
}

// The connection page above the contact panel, one tab per device.
void TCallWindowForm::buildConnectionPage() {
    m_ui->PanSoftphone = panel(QStringLiteral("PanSoftphone"), m_ui->TSSoftphone);
    m_ui->TSSoftphone->layout()->addWidget(m_ui->PanSoftphone);
    auto* layout = new QVBoxLayout(m_ui->PanSoftphone);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ui->SplitterSoftphone = new QSplitter(Qt::Vertical, m_ui->PanSoftphone);
    m_ui->SplitterSoftphone->setObjectName(QStringLiteral("SplitterSoftphone"));
    layout->addWidget(m_ui->SplitterSoftphone);
    m_ui->PCStatusLines = new QTabWidget(m_ui->SplitterSoftphone);
    m_ui->PCStatusLines->setObjectName(QStringLiteral("PCStatusLines"));
    m_ui->TSTapiLines =
        page(m_ui->PCStatusLines, QStringLiteral("TSTapiLines"), QStringLiteral("Verbindungen"));
    m_ui->TSSipLines =
        page(m_ui->PCStatusLines, QStringLiteral("TSSipLines"), QStringLiteral("Verbindungen"));
    m_ui->TSStapLines =
        page(m_ui->PCStatusLines, QStringLiteral("TSStapLines"), QStringLiteral("Verbindungen"));
    // All three device tabs start hidden, so no connection list shows until one is made visible.
    // They share the same caption and are told apart by pointer or object name.
    for (int i = 0; i < m_ui->PCStatusLines->count(); ++i)
        m_ui->PCStatusLines->setTabVisible(i, false);
    m_ui->PanKontaktView = new ContactPanel(m_dataModule, m_ui->SplitterSoftphone);
    // addWidget moves a widget that is already in the splitter to its end, so these two calls fix
    // the order: connections at index 0, contact panel at index 1.
    m_ui->SplitterSoftphone->addWidget(m_ui->PCStatusLines);
    m_ui->SplitterSoftphone->addWidget(m_ui->PanKontaktView);
    // Index 1 is the contact panel: it takes the extra height when the window grows, while the
    // connection tabs keep theirs.
    m_ui->SplitterSoftphone->setStretchFactor(1, 1);
}

// Creates the view and alarm actions first and then a column of buttons for them. The same action
// objects go into PopupAlarme and the main menu, so their text, visibility and enabled state stay
// equal everywhere.
void TCallWindowForm::buildLeftMenu(QWidget* parent) {
    m_ui->SplitView = panel(QStringLiteral("SplitView"), parent);
    auto* column = new QVBoxLayout(m_ui->SplitView);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    // A plain QObject as owner, not a QActionGroup, so these actions are not exclusive; the same
    // goes for the alarm actions below.
    auto* views = new QObject(this);
    views->setObjectName(QStringLiteral("ActionListSV"));
    m_ui->ActHome = action(views, QStringLiteral("ActHome"), QStringLiteral("Anrufliste"),
                           QStringLiteral("Home / Anrufliste"), QStyle::SP_DirHomeIcon);
    m_ui->ActTelefonbuch =
        action(views, QStringLiteral("ActTelefonbuch"), QStringLiteral("Phonebook"),
               QStringLiteral("Suchergebnisse Telefonbuch"), QStyle::SP_FileDialogContentsView);
    m_ui->ActSoftphone =
        action(views, QStringLiteral("ActSoftphone"), QStringLiteral("Softphone"),
               QStringLiteral("Anzeige und Bedienteil Softphone"), QStyle::SP_ComputerIcon);
    m_ui->ActTethering =
        action(views, QStringLiteral("ActTethering"), QStringLiteral("Präsenz"),
               QStringLiteral("Statusanzeige aller teilnehmenden User"), QStyle::SP_DriveNetIcon);
    m_ui->ActZieltasten =
        action(views, QStringLiteral("ActZieltasten"), QStringLiteral("Zieltasten"),
               QStringLiteral("Benutzerdefinierte Tasten anzeigen / ändern"),
               QStyle::SP_FileDialogListView);
    m_ui->ActKontakte =
        action(views, QStringLiteral("ActKontakte"), QStringLiteral("Kontakte"),
               QStringLiteral("Kontakte anzeigen / bearbeiten"), QStyle::SP_FileDialogDetailedView);
    auto* alarms = new QObject(this);
    alarms->setObjectName(QStringLiteral("ActionListAlarme"));
    m_ui->ActionAlarmHilfe =
        action(alarms, QStringLiteral("ActionAlarmHilfe"), QStringLiteral(" Hilferuf"),
               QStringLiteral("Hilferuf aktivieren"));
    m_ui->ActionAlarmHilfe->setIcon(alarmIcon(AlarmKind::Hilfe));
    m_ui->ActionAlarmFeuer =
        action(alarms, QStringLiteral("ActionAlarmFeuer"), QStringLiteral(" Feuer"),
               QStringLiteral("Feuer-Alarm aktivieren"));
    m_ui->ActionAlarmFeuer->setIcon(alarmIcon(AlarmKind::Feuer));
    m_ui->ActionAlarmPolizei =
        action(alarms, QStringLiteral("ActionAlarmPolizei"), QStringLiteral(" Polizei"),
               QStringLiteral("Polizei-Alarm aktivieren"));
    m_ui->ActionAlarmPolizei->setIcon(alarmIcon(AlarmKind::Polizei));
    m_ui->ActionAlarmAmok =
        action(alarms, QStringLiteral("ActionAlarmAmok"), QStringLiteral(" Amok"),
               QStringLiteral("Amok-Alarm aktivieren"));
    m_ui->ActionAlarmAmok->setIcon(alarmIcon(AlarmKind::Amok));
    m_ui->ActionAlarmLog =
        action(alarms, QStringLiteral("ActionAlarmLog"), QStringLiteral(" Log"),
               QStringLiteral("Alarm-Log anzeigen / drucken"), QStyle::SP_FileDialogInfoView);

    // Makes one box with a button per action and appends it to the column, so the order of the
    // calls is the order on screen.
    const auto group = [&](const QString& name, const QList<QAction*>& actions) {
        QWidget* box = panel(name, m_ui->SplitView);
        auto* buttons = new QVBoxLayout(box);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(2);
        for (QAction* item : actions) {
            auto* button = new QToolButton(box);
            // The button takes text, icon and tool tip from the action and triggers it when
            // clicked. Whether the text shows is decided by setSplitViewOpen, which sets the
            // button style.
            button->setDefaultAction(item);
            button->setIconSize(QSize(24, 24));
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // a tool button does not follow its default action's visibility by itself
            button->setVisible(item->isVisible());
            // This is how hiding ActTethering in connectPageActions reaches its button. With
            // button as the context object, the connection ends when the button is destroyed.
            connect(item, &QAction::changed, button,
                    [button, item] { button->setVisible(item->isVisible()); });
            buttons->addWidget(button);
        }
        column->addWidget(box);
        return box;
    };
    m_ui->CatMenuItems = group(QStringLiteral("CatMenuItems"),
                               {m_ui->ActHome, m_ui->ActTelefonbuch, m_ui->ActSoftphone,
                                m_ui->ActTethering, m_ui->ActZieltasten, m_ui->ActKontakte});
    // Placed between the two groups, the stretch keeps the views at the top and the alarms at the
    // bottom.
    column->addStretch();
    m_ui->CatMenuAlarme =
        group(QStringLiteral("CatMenuAlarme"),
              {m_ui->ActionAlarmHilfe, m_ui->ActionAlarmFeuer, m_ui->ActionAlarmPolizei,
               m_ui->ActionAlarmAmok, m_ui->ActionAlarmLog});
    m_ui->PopupAlarme = new QMenu(m_ui->CatMenuAlarme);
    m_ui->PopupAlarme->setObjectName(QStringLiteral("PopupAlarme"));
    // Offers only the four alarms; ActionAlarmLog has a button but no entry here.
    m_ui->PopupAlarme->addActions({m_ui->ActionAlarmHilfe, m_ui->ActionAlarmFeuer,
                                   m_ui->ActionAlarmPolizei, m_ui->ActionAlarmAmok});
    m_ui->CatMenuAlarme->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->CatMenuAlarme, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                m_ui->PopupAlarme->popup(m_ui->CatMenuAlarme->mapToGlobal(pos));
            });
}

// Must run after buildLeftMenu, since it adds that method's actions to the menu by pointer.
void TCallWindowForm::buildMainMenu() {
    m_ui->MainMenu = new QMenuBar(this);
    m_ui->MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = m_ui->MainMenu->addMenu(QStringLiteral("&Datei"));
    QAction* quit = file->addAction(QStringLiteral("&Beenden"));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(quit, &QAction::triggered, this, &TCallWindowForm::quitRequested);

    QMenu* go = m_ui->MainMenu->addMenu(QStringLiteral("&Gehe zu"));
    QAction* dialField = go->addAction(QStringLiteral("&Eingabezeile"));
    // The dial field is looked up when the entry is triggered, not while the menu is built.
    connect(dialField, &QAction::triggered, this, [this] { m_ui->EdiNumberToDial->setFocus(); });
    go->addActions({m_ui->ActHome, m_ui->ActTelefonbuch, m_ui->ActSoftphone, m_ui->ActTethering,
                    m_ui->ActZieltasten});
    go->addSeparator();
    go->addAction(m_ui->ActKontakte);
    go->addSeparator();
    go->addActions({m_ui->ActionAlarmHilfe, m_ui->ActionAlarmFeuer, m_ui->ActionAlarmPolizei,
                    m_ui->ActionAlarmAmok});

    m_ui->MenuSteuerung = m_ui->MainMenu->addMenu(QStringLiteral("&Steuerung"));
    m_ui->MenuSteuerung->setObjectName(QStringLiteral("MenuSteuerung"));
    // The nine entries follow the order of the call buttons in layoutCallControls, first row and
    // then second.
    for (const auto& [name, caption] :
         {std::pair{"SAbheben", "Ab&heben"}, std::pair{"SAuflegen", "Auf&legen"},
          std::pair{"SVerbinden", "&Verbinden"}, std::pair{"SHolen", "H&olen"},
          std::pair{"SRufumleitung", "Ruf&umleitung"}, std::pair{"SHalten", "&Halten"},
          std::pair{"SKonferenz", "&Konferenz"}, std::pair{"SRecord", "&Aufnahme"},
          std::pair{"SKeypad", "&Tastenfeld"}}) {
        auto* item = new ActionMirror(QString::fromLatin1(name), QString::fromUtf8(caption),
                                      m_ui->MenuSteuerung);
        m_ui->MenuSteuerung->addAction(item);
        // Keeps the entries in menu order for later use; the menu remains their owner.
        m_controlMenuItems << item;
    }
    // Created without entries; only the empty menu is set up here.
    m_ui->MenuDirektwahl = m_ui->MainMenu->addMenu(QStringLiteral("&Direktwahl"));
    m_ui->MenuDirektwahl->setObjectName(QStringLiteral("MenuDirektwahl"));
    setMenuBar(m_ui->MainMenu);
}

} // namespace qvn
