// The call window's components and their placement.
#include "callwindow/ActionMirror.h"
#include "callwindow/AlarmPictures.h"
#include "callwindow/CallStatusBar.h"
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
constexpr int DialRowHeight = 44;
constexpr int ButtonRowHeight = 58;
constexpr int RowGap = 2;

QWidget* panel(const QString& name, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    return widget;
}

QToolButton* callButton(const QString& name, const QString& caption, const QString& hint,
                        bool enabled, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setEnabled(enabled);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QAction* action(QObject* owner, const QString& name, const QString& caption, const QString& hint,
                QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
    auto* result = new QAction(caption, owner);
    result->setObjectName(name);
    result->setToolTip(hint);
    result->setStatusTip(hint);
    if (icon != QStyle::SP_CustomBase)
        result->setIcon(QApplication::style()->standardIcon(icon));
    return result;
}

QWidget* page(QTabWidget* pages, const QString& name, const QString& caption) {
    QWidget* widget = panel(name, pages);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    pages->addTab(widget, caption);
    return widget;
}
} // namespace

void TCallWindowForm::buildTopBar(QWidget* parent) {
    PanelTop = panel(QStringLiteral("PanelTop"), parent);
    auto* row = new QHBoxLayout(PanelTop);
    row->setContentsMargins(4, 2, 4, 2);
    imgMenu = new QToolButton(PanelTop);
    imgMenu->setObjectName(QStringLiteral("imgMenu"));
    imgMenu->setAutoRaise(true);
    imgMenu->setText(QStringLiteral("☰"));
    imgMenu->setToolTip(QStringLiteral("Menü erweitern ..."));
    connect(imgMenu, &QToolButton::clicked, this, [this] { setSplitViewOpen(!m_splitViewOpen); });
    row->addWidget(imgMenu);
    row->addStretch();

    PopupStatus = new QMenu(this);
    PopupStatus->setObjectName(QStringLiteral("PopupStatus"));
    auto* onOff = new QActionGroup(PopupStatus);
    OnlineMenu = action(onOff, QStringLiteral("OnlineMenu"), QStringLiteral("Go&Online"), {});
    OfflineMenu = action(onOff, QStringLiteral("OfflineMenu"), QStringLiteral("GoO&ffline"), {});
    for (QAction* item : {OnlineMenu, OfflineMenu}) {
        item->setCheckable(true);
        PopupStatus->addAction(item);
    }
    connect(OnlineMenu, &QAction::triggered, this, &TCallWindowForm::goOnline);
    connect(OfflineMenu, &QAction::triggered, this, &TCallWindowForm::goOffline);

    auto* devices = new QButtonGroup(PanelTop);
    const auto deviceButton = [&](const QString& name, const QString& caption,
                                  const QString& hint) {
        auto* button = new QToolButton(PanelTop);
        button->setObjectName(name);
        button->setText(caption);
        button->setToolTip(hint);
        button->setCheckable(true);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        button->hide();
        devices->addButton(button);
        connect(button, &QToolButton::clicked, this,
                [this, button] { SwitchDeviceControls(button->text()); });
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button](const QPoint& pos) {
                    popupStatusFrom(button, button->mapToGlobal(pos));
                });
        row->addWidget(button);
        return button;
    };
    SBFirstDevice = deviceButton(QStringLiteral("SBFirstDevice"), QStringLiteral("TAPI"),
                                 QStringLiteral("TAPI aktivieren"));
    SBSecondDevice = deviceButton(QStringLiteral("SBSecondDevice"), QStringLiteral("SIP"),
                                  QStringLiteral("SIP aktivieren"));
    SBFirstDevice->setChecked(true);
}

void TCallWindowForm::buildCallControls(QWidget* parent) {
    PanelTop1 = panel(QStringLiteral("PanelTop1"), parent);
    PanelTop1->setFixedHeight(DialRowHeight + 2 * (ButtonRowHeight + RowGap));
    PanelTop1->installEventFilter(this);

    QWidget* dialRow = panel(QStringLiteral("PanOben"), PanelTop1);
    auto* row = new QHBoxLayout(dialRow);
    row->setContentsMargins(2, 2, 2, 2);
    EdiNumberToDial = new QLineEdit(dialRow);
    EdiNumberToDial->setObjectName(QStringLiteral("EdiNumberToDial"));
    EdiNumberToDial->setToolTip(QStringLiteral("Eingabezeile für Wahl oder Filter"));
    EdiNumberToDial->setClearButtonEnabled(true);
    QFont large = EdiNumberToDial->font();
    large.setPointSize(16);
    EdiNumberToDial->setFont(large);
    EdiNumberToDial->installEventFilter(this);
    row->addWidget(EdiNumberToDial, 1);
    ButSuchen = callButton(QStringLiteral("ButSuchen"), QStringLiteral("Suche"),
                           QStringLiteral("Suchen über alle Datenquellen ..."), false, dialRow);
    ButSuchen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ButSuchen->setIconSize(QSize(24, 24));
    row->addWidget(ButSuchen);

    ButAnrufen =
        callButton(QStringLiteral("ButAnrufen"), QStringLiteral("Abheben"), {}, true, PanelTop1);
    ButAuflegen =
        callButton(QStringLiteral("ButAuflegen"), QStringLiteral("Auflegen"), {}, true, PanelTop1);
    ButVerbinden = callButton(QStringLiteral("ButVerbinden"), QStringLiteral("Verbinden"),
                              QStringLiteral("Verbinden"), false, PanelTop1);
    ButHolen = callButton(QStringLiteral("ButHolen"), QStringLiteral("Holen"),
                          QStringLiteral("Ruf heranholen"), false, PanelTop1);
    ButRufumleitung =
        callButton(QStringLiteral("ButRufumleitung"), QStringLiteral("Rufumltg."),
                   QStringLiteral("Rufumleitung einrichten / löschen"), false, PanelTop1);
    ButHalten = callButton(QStringLiteral("ButHalten"), QStringLiteral("Halten"),
                           QStringLiteral("Halten"), false, PanelTop1);
    ButKonferenz = callButton(QStringLiteral("ButKonferenz"), QStringLiteral("Konferenz"),
                              QStringLiteral("Konferenz"), false, PanelTop1);
    ButRecord = callButton(QStringLiteral("ButRecord"), QStringLiteral("Aufnahme"),
                           QStringLiteral("Gespräch aufzeichnen"), false, PanelTop1);
    ButKeypad = callButton(QStringLiteral("ButKeypad"), QStringLiteral("Tastenfeld"),
                           QStringLiteral("Tastenfeld einblenden"), false, PanelTop1);

    PopupRufumleitung = new QMenu(ButRufumleitung);
    PopupRufumleitung->setObjectName(QStringLiteral("PopupRufumleitung"));
    PopupRufumleitung->setToolTipsVisible(true);
    for (const auto& [caption, hint] : {std::pair{"&aktivieren", "Rufumleitung aktivieren"},
                                        std::pair{"&löschen", "Rufumleitung löschen"},
                                        std::pair{"&anzeigen", "Rufumleitung anzeigen"}}) {
        QAction* item = PopupRufumleitung->addAction(QString::fromUtf8(caption));
        item->setToolTip(QString::fromUtf8(hint));
    }
    ButRufumleitung->setMenu(PopupRufumleitung);
    ButRufumleitung->setPopupMode(QToolButton::MenuButtonPopup);
    connectForwardingMenu();
}

// Each row's buttons share the panel's width, edge to edge.
void TCallWindowForm::layoutCallControls() {
    const int width = PanelTop1->width();
    PanelTop1->findChild<QWidget*>(QStringLiteral("PanOben"))
        ->setGeometry(0, 0, width, DialRowHeight);
    const auto placeRow = [width](const QList<QToolButton*>& buttons, int top) {
        const int each = width / int(buttons.size()) - 1;
        int left = 0;
        for (QToolButton* button : buttons) {
            button->setGeometry(left, top, each, ButtonRowHeight);
            left += each;
        }
    };
    placeRow({ButAnrufen, ButAuflegen, ButVerbinden, ButHolen, ButRufumleitung},
             DialRowHeight + RowGap);
    placeRow({ButHalten, ButKonferenz, ButRecord, ButKeypad},
             DialRowHeight + ButtonRowHeight + 2 * RowGap);
}

void TCallWindowForm::buildPages(QWidget* parent) {
    PCClient = new QTabWidget(parent);
    PCClient->setObjectName(QStringLiteral("PCClient"));
    PCClient->setTabPosition(QTabWidget::South);
    TSAnrufliste = page(PCClient, QStringLiteral("TSAnrufliste"), QStringLiteral("Anrufliste"));
    TSSoftphone = page(PCClient, QStringLiteral("TSSoftphone"), QStringLiteral("Softphone"));
    TSTelefonbuch = page(PCClient, QStringLiteral("TSTelefonbuch"), QStringLiteral("Telefonbuch"));
    buildConnectionPage();
    PanDock = panel(QStringLiteral("PanDock"), parent);
    new QVBoxLayout(PanDock);
    PanDock->layout()->setContentsMargins(0, 0, 0, 0);
}

// The connection page above the contact panel, one tab per device.
void TCallWindowForm::buildConnectionPage() {
    PanSoftphone = panel(QStringLiteral("PanSoftphone"), TSSoftphone);
    TSSoftphone->layout()->addWidget(PanSoftphone);
    auto* layout = new QVBoxLayout(PanSoftphone);
    layout->setContentsMargins(0, 0, 0, 0);
    SplitterSoftphone = new QSplitter(Qt::Vertical, PanSoftphone);
    SplitterSoftphone->setObjectName(QStringLiteral("SplitterSoftphone"));
    layout->addWidget(SplitterSoftphone);
    PCStatusLines = new QTabWidget(SplitterSoftphone);
    PCStatusLines->setObjectName(QStringLiteral("PCStatusLines"));
    TSTapiLines =
        page(PCStatusLines, QStringLiteral("TSTapiLines"), QStringLiteral("Verbindungen"));
    TSSipLines = page(PCStatusLines, QStringLiteral("TSSipLines"), QStringLiteral("Verbindungen"));
    TSStapLines =
        page(PCStatusLines, QStringLiteral("TSStapLines"), QStringLiteral("Verbindungen"));
    for (int i = 0; i < PCStatusLines->count(); ++i)
        PCStatusLines->setTabVisible(i, false);
    PanKontaktView = new ContactPanel(m_dataModule, SplitterSoftphone);
    SplitterSoftphone->addWidget(PCStatusLines);
    SplitterSoftphone->addWidget(PanKontaktView);
    SplitterSoftphone->setStretchFactor(1, 1);
}

void TCallWindowForm::buildLeftMenu(QWidget* parent) {
    SplitView = panel(QStringLiteral("SplitView"), parent);
    auto* column = new QVBoxLayout(SplitView);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto* views = new QObject(this);
    views->setObjectName(QStringLiteral("ActionListSV"));
    ActHome = action(views, QStringLiteral("ActHome"), QStringLiteral("Anrufliste"),
                     QStringLiteral("Home / Anrufliste"), QStyle::SP_DirHomeIcon);
    ActTelefonbuch =
        action(views, QStringLiteral("ActTelefonbuch"), QStringLiteral("Phonebook"),
               QStringLiteral("Suchergebnisse Telefonbuch"), QStyle::SP_FileDialogContentsView);
    ActSoftphone =
        action(views, QStringLiteral("ActSoftphone"), QStringLiteral("Softphone"),
               QStringLiteral("Anzeige und Bedienteil Softphone"), QStyle::SP_ComputerIcon);
    ActTethering =
        action(views, QStringLiteral("ActTethering"), QStringLiteral("Präsenz"),
               QStringLiteral("Statusanzeige aller teilnehmenden User"), QStyle::SP_DriveNetIcon);
    ActZieltasten = action(views, QStringLiteral("ActZieltasten"), QStringLiteral("Zieltasten"),
                           QStringLiteral("Benutzerdefinierte Tasten anzeigen / ändern"),
                           QStyle::SP_FileDialogListView);
    ActKontakte =
        action(views, QStringLiteral("ActKontakte"), QStringLiteral("Kontakte"),
               QStringLiteral("Kontakte anzeigen / bearbeiten"), QStyle::SP_FileDialogDetailedView);
    auto* alarms = new QObject(this);
    alarms->setObjectName(QStringLiteral("ActionListAlarme"));
    ActionAlarmHilfe = action(alarms, QStringLiteral("ActionAlarmHilfe"),
                              QStringLiteral(" Hilferuf"), QStringLiteral("Hilferuf aktivieren"));
    ActionAlarmHilfe->setIcon(alarmIcon(AlarmPicture::Hilfe));
    ActionAlarmFeuer = action(alarms, QStringLiteral("ActionAlarmFeuer"), QStringLiteral(" Feuer"),
                              QStringLiteral("Feuer-Alarm aktivieren"));
    ActionAlarmFeuer->setIcon(alarmIcon(AlarmPicture::Feuer));
    ActionAlarmPolizei =
        action(alarms, QStringLiteral("ActionAlarmPolizei"), QStringLiteral(" Polizei"),
               QStringLiteral("Polizei-Alarm aktivieren"));
    ActionAlarmPolizei->setIcon(alarmIcon(AlarmPicture::Polizei));
    ActionAlarmAmok = action(alarms, QStringLiteral("ActionAlarmAmok"), QStringLiteral(" Amok"),
                             QStringLiteral("Amok-Alarm aktivieren"));
    ActionAlarmAmok->setIcon(alarmIcon(AlarmPicture::Amok));
    ActionAlarmLog =
        action(alarms, QStringLiteral("ActionAlarmLog"), QStringLiteral(" Log"),
               QStringLiteral("Alarm-Log anzeigen / drucken"), QStyle::SP_FileDialogInfoView);

    const auto group = [&](const QString& name, const QList<QAction*>& actions) {
        QWidget* box = panel(name, SplitView);
        auto* buttons = new QVBoxLayout(box);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(2);
        for (QAction* item : actions) {
            auto* button = new QToolButton(box);
            button->setDefaultAction(item);
            button->setIconSize(QSize(24, 24));
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            buttons->addWidget(button);
        }
        column->addWidget(box);
        return box;
    };
    CatMenuItems =
        group(QStringLiteral("CatMenuItems"),
              {ActHome, ActTelefonbuch, ActSoftphone, ActTethering, ActZieltasten, ActKontakte});
    column->addStretch();
    CatMenuAlarme = group(
        QStringLiteral("CatMenuAlarme"),
        {ActionAlarmHilfe, ActionAlarmFeuer, ActionAlarmPolizei, ActionAlarmAmok, ActionAlarmLog});
    PopupAlarme = new QMenu(CatMenuAlarme);
    PopupAlarme->setObjectName(QStringLiteral("PopupAlarme"));
    PopupAlarme->addActions(
        {ActionAlarmHilfe, ActionAlarmFeuer, ActionAlarmPolizei, ActionAlarmAmok});
    CatMenuAlarme->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(CatMenuAlarme, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupAlarme->popup(CatMenuAlarme->mapToGlobal(pos)); });
}

void TCallWindowForm::buildMainMenu() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    QMenu* file = MainMenu->addMenu(QStringLiteral("&Datei"));
    QAction* quit = file->addAction(QStringLiteral("&Beenden"));
    quit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(quit, &QAction::triggered, this, &TCallWindowForm::quitRequested);

    QMenu* go = MainMenu->addMenu(QStringLiteral("&Gehe zu"));
    QAction* dialField = go->addAction(QStringLiteral("&Eingabezeile"));
    connect(dialField, &QAction::triggered, this, [this] { EdiNumberToDial->setFocus(); });
    go->addActions({ActHome, ActTelefonbuch, ActSoftphone, ActTethering, ActZieltasten});
    go->addSeparator();
    go->addAction(ActKontakte);
    go->addSeparator();
    go->addActions({ActionAlarmHilfe, ActionAlarmFeuer, ActionAlarmPolizei, ActionAlarmAmok});

    MenuSteuerung = MainMenu->addMenu(QStringLiteral("&Steuerung"));
    MenuSteuerung->setObjectName(QStringLiteral("MenuSteuerung"));
    for (const auto& [name, caption] :
         {std::pair{"SAbheben", "Ab&heben"}, std::pair{"SAuflegen", "Auf&legen"},
          std::pair{"SVerbinden", "&Verbinden"}, std::pair{"SHolen", "H&olen"},
          std::pair{"SRufumleitung", "Ruf&umleitung"}, std::pair{"SHalten", "&Halten"},
          std::pair{"SKonferenz", "&Konferenz"}, std::pair{"SRecord", "&Aufnahme"},
          std::pair{"SKeypad", "&Tastenfeld"}}) {
        auto* item =
            new ActionMirror(QString::fromLatin1(name), QString::fromUtf8(caption), MenuSteuerung);
        MenuSteuerung->addAction(item);
        m_controlMenuItems << item;
    }
    MenuDirektwahl = MainMenu->addMenu(QStringLiteral("&Direktwahl"));
    MenuDirektwahl->setObjectName(QStringLiteral("MenuDirektwahl"));
    setMenuBar(MainMenu);
}

} // namespace qvn
