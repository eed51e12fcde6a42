#include "callwindow/TCallWindowForm.h"

#include "callwindow/CallStatusBar.h"
#include "callwindow/CallWindowSettings.h"
#include "callwindow/FloatingPages.h"
#include "callwindow/calllist/CallListPage.h"
#include "callwindow/calllist/CallListView.h"
#include "callwindow/contact/ContactPanel.h"
#include "callwindow/speeddial/TDFZielUse.h"
#include "data/TDMDbIsam.h"
#include "widgets/AppIcon.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace qvn {

namespace {
constexpr int FirstGroupDelayMs = 3000;
// The call list's column widths, one key per column, beside the window's geometry.
const QString ColumnsGroup = QStringLiteral("Columns");

std::unique_ptr<QSettings> geometryStore() {
    auto store =
        std::make_unique<QSettings>(QStringLiteral("Holmbrek"), QStringLiteral("Quorvane"));
    store->beginGroup(QStringLiteral("CallWindow"));
    return store;
}
} // namespace

TCallWindowForm::TCallWindowForm(DeviceLinks& links, const CallWindowSettings& settings,
                                 TDMDbIsam* dataModule, QWidget* parent)
    : QMainWindow(parent)
    , m_links(links)
    , m_settings(settings)
    , m_dataModule(dataModule) {
    setObjectName(QStringLiteral("CallWindowForm"));
    setWindowTitle(QStringLiteral("Quorvin"));
    setWindowIcon(appIcon());
    resize(780, 700);

    auto* client = new QWidget(this);
    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildTopBar(client);
    outer->addWidget(PanelTop);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    buildLeftMenu(client);
    middle->addWidget(SplitView);
    auto* right = new QVBoxLayout;
    buildCallControls(client);
    right->addWidget(PanelTop1);
    buildPages(client);
    m_floatingPages = new FloatingPages(PCClient);
    right->addWidget(PCClient, 1);
    right->addWidget(PanDock);
    middle->addLayout(right, 1);
    outer->addLayout(middle, 1);
    LabJournalAus = new QLabel(client);
    LabJournalAus->setObjectName(QStringLiteral("LabJournalAus"));
    LabJournalAus->setWordWrap(true);
    LabJournalAus->setStyleSheet(
        QStringLiteral("background: #b00000; color: white; padding: 2px 4px;"));
    outer->addWidget(LabJournalAus);
    LabKontaktHinweis = new QLabel(client);
    LabKontaktHinweis->setObjectName(QStringLiteral("LabKontaktHinweis"));
    LabKontaktHinweis->setWordWrap(true);
    LabKontaktHinweis->setStyleSheet(
        QStringLiteral("background: #fff4c0; color: black; padding: 2px 4px;"));
    LabKontaktHinweis->hide();
    outer->addWidget(LabKontaktHinweis);
    StatusBar = new CallStatusBar(client);
    outer->addWidget(StatusBar);
    setCentralWidget(client);
    buildMainMenu();

    TimFirstGroup = new QTimer(this);
    TimFirstGroup->setObjectName(QStringLiteral("TimFirstGroup"));
    TimFirstGroup->setSingleShot(true);
    TimFirstGroup->setInterval(FirstGroupDelayMs);
    connect(TimFirstGroup, &QTimer::timeout, this, &TCallWindowForm::firstGroupDue);
    PanKontaktView->setSettings(&m_settings);
    buildCallList();
    buildContactEntries();
    connectDialField();
    connectPageActions();
    connectCallProgress();
    connectDeviceSignals();

    // The creation steps.
    restoreGeometrySetting();
    SetEnterAction(-1);
    BindDeviceControls();
    ApplyButtonImages();
    ActHome->trigger();
    setSplitViewOpen(false);
    ShowMainMenuItems(false);
    repaintStatusBar();
    showJournalState();
    if (m_dataModule)
        connect(m_dataModule, &TDMDbIsam::journalStateChanged, this,
                &TCallWindowForm::showJournalState);
}

TCallWindowForm::~TCallWindowForm() = default;

void TCallWindowForm::bringToFront() {
    showNormal();
    raise();
    activateWindow();
}

// Restored from minimised (a spontaneous show) the window keeps the page it had: an incoming
// call may just have opened the caller's contact there.
void TCallWindowForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    ShowMainMenuItems(false);
    ActHome->trigger();
    EdiNumberToDial->setFocus();
    TimFirstGroup->start();
}

// A hidden window keeps no half-typed number (nor its filter), nor a hint given meanwhile.
void TCallWindowForm::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    if (event->spontaneous())
        return;
    EdiNumberToDial->clear();
    LabKontaktHinweis->hide();
}

void TCallWindowForm::closeEvent(QCloseEvent* event) {
    storeGeometrySetting();
    if (Tag != 0) {
        if (SpeedDial)
            SpeedDial->closeForGood();
        event->accept();
        return;
    }
    hide();
    event->ignore();
}

void TCallWindowForm::restoreGeometrySetting() {
    const auto store = geometryStore();
    if (!store->contains(QStringLiteral("Width")))
        return;
    const QRect stored(store->value(QStringLiteral("Left")).toInt(),
                       store->value(QStringLiteral("Top")).toInt(),
                       store->value(QStringLiteral("Width")).toInt(),
                       store->value(QStringLiteral("Height")).toInt());
    if (stored.width() > 0 && stored.height() > 0)
        setGeometry(stored);
    if (CallList) {
        store->beginGroup(ColumnsGroup);
        QVariantMap widths;
        for (const QString& column : store->childKeys())
            widths.insert(column, store->value(column));
        CallList->view()->setColumnWidths(widths);
    }
}

void TCallWindowForm::storeGeometrySetting() const {
    const auto store = geometryStore();
    const QRect frame = geometry();
    store->setValue(QStringLiteral("Left"), frame.left());
    store->setValue(QStringLiteral("Top"), frame.top());
    store->setValue(QStringLiteral("Width"), frame.width());
    store->setValue(QStringLiteral("Height"), frame.height());
    // the widths the user dragged in the call list, kept for the next start
    if (!CallList)
        return;
    store->beginGroup(ColumnsGroup);
    const QVariantMap widths = CallList->view()->columnWidths();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        store->setValue(it.key(), it.value());
}

} // namespace qvn
