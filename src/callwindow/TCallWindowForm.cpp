/*
 * Builds the call window, restores its size and column widths, and governs how it is shown, hidden
 * and closed. The constructor creates the controls in m_ui, connects them and then sets the
 * starting state, in that order, since the later steps use the controls of the earlier ones. An
 * ordinary close only hides the window; closeForGood() sets a flag that lets closeEvent() accept.
 * Each close, of either kind, stores the geometry first. Showing and hiding by the program reset
 * the page and the dial field, while minimising and restoring leave them alone.
 */
#include "callwindow/TCallWindowForm.h"

#include "callwindow/CallStatusBar.h"
#include "callwindow/CallWindowSettings.h"
#include "callwindow/CallWindowUi.h"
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
// Counted from the latest show by the program, see showEvent().
constexpr int FirstGroupDelayMs = 3000;
// The call list's column widths, one key per column, beside the window's geometry.
const QString ColumnsGroup = QStringLiteral("Columns");

// Each call opens a store of its own, already inside the window's group, so callers use bare keys
// such as "Width". Changes are written out at the latest when the caller's pointer destroys it.
std::unique_ptr<QSettings> geometryStore() {
    auto store =
        std::make_unique<QSettings>(QStringLiteral("Holmbrek"), QStringLiteral("Quorvane"));
    store->beginGroup(QStringLiteral("CallWindow"));
    return store;
}
} // namespace

// links and settings are kept as references and dataModule as a plain pointer, so they have to
// outlive their use by the window. dataModule may be null; the journal and search index signals
// are then not connected.
TCallWindowForm::TCallWindowForm(DeviceLinks& links, const CallWindowSettings& settings,
                                 TDMDbIsam* dataModule, QWidget* parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<CallWindowUi>())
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
    // Each build step fills in the m_ui members that the following addWidget() places, so a step
    // and its placement cannot be swapped.
    buildTopBar(client);
    outer->addWidget(m_ui->PanelTop);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    buildLeftMenu(client);
    middle->addWidget(m_ui->SplitView);
    auto* right = new QVBoxLayout;
    buildCallControls(client);
    right->addWidget(m_ui->PanelTop1);
    buildPages(client);
    // Needs the finished tab control, which becomes its parent and deletes it.
    m_floatingPages = new FloatingPages(m_ui->PCClient);
    right->addWidget(m_ui->PCClient, 1);
    right->addWidget(m_ui->PanDock);
    middle->addLayout(right, 1);
    outer->addLayout(middle, 1);
    m_ui->LabJournalAus = new QLabel(client);
    m_ui->LabJournalAus->setObjectName(QStringLiteral("LabJournalAus"));
    m_ui->LabJournalAus->setWordWrap(true);
    m_ui->LabJournalAus->setStyleSheet(
        QStringLiteral("background: #b00000; color: white; padding: 2px 4px;"));
    outer->addWidget(m_ui->LabJournalAus);
    m_ui->LabKontaktHinweis = new QLabel(client);
    m_ui->LabKontaktHinweis->setObjectName(QStringLiteral("LabKontaktHinweis"));
    m_ui->LabKontaktHinweis->setWordWrap(true);
    m_ui->LabKontaktHinweis->setStyleSheet(
        QStringLiteral("background: #fff4c0; color: black; padding: 2px 4px;"));
    // Starts hidden, as nothing has been hinted yet. The journal label above gets its visibility
    // from showJournalState() at the end of the constructor.
    m_ui->LabKontaktHinweis->hide();
    outer->addWidget(m_ui->LabKontaktHinweis);
    m_ui->StatusBar = new CallStatusBar(client);
    outer->addWidget(m_ui->StatusBar);
    setCentralWidget(client);
    buildMainMenu();

    m_ui->TimFirstGroup = new QTimer(this);
    m_ui->TimFirstGroup->setObjectName(QStringLiteral("TimFirstGroup"));
    m_ui->TimFirstGroup->setSingleShot(true);
    m_ui->TimFirstGroup->setInterval(FirstGroupDelayMs);
    connect(m_ui->TimFirstGroup, &QTimer::timeout, this, &TCallWindowForm::firstGroupDue);
    m_ui->PanKontaktView->setSettings(&m_settings);
    buildCallList();
    buildContactEntries();
    connectDialField();
    connectPageActions();
    connectAlarmActions();
    // Creates the timer that watchCallProgress() uses without a null check, so it comes before the
    // device signals are connected.
    connectCallProgress();
    connectDeviceSignals();

    // The creation steps.
    restoreGeometrySetting();
    SetEnterAction(-1);
    BindDeviceControls();
    ApplyButtonImages();
    m_ui->ActHome->trigger();
    setSplitViewOpen(false);
    ShowMainMenuItems(false);
    // The first painting is done by hand, here and for the journal state: the signals connected
    // below only report later changes.
    repaintStatusBar();
    showJournalState();
    if (m_dataModule) {
        connect(m_dataModule, &TDMDbIsam::journalStateChanged, this,
                &TCallWindowForm::showJournalState);
        // The progress timer sleeps while there are no calls, so the index percentage needs its
        // own trigger for a repaint.
        connect(m_dataModule, &TDMDbIsam::searchIndexProgressed, this,
                &TCallWindowForm::repaintStatusBar);
    }
}

// Defined here, where CallWindowUi is a complete type, as the unique_ptr in m_ui requires for
// deleting it.
TCallWindowForm::~TCallWindowForm() = default;

// showNormal() brings back a minimised window and also shows a hidden one; the latter passes
// through showEvent() and so starts on the home page.
void TCallWindowForm::bringToFront() {
    showNormal();
    raise();
    activateWindow();
}

bool TCallWindowForm::closeForGood() {
    // Set before close(), which runs closeEvent() before it returns.
    m_closingForGood = true;
    return close();
}

// Restored from minimised (a spontaneous show) the window keeps the page it had: an incoming
// call may just have opened the caller's contact there.
void TCallWindowForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    ShowMainMenuItems(false);
    m_ui->ActHome->trigger();
    m_ui->EdiNumberToDial->setFocus();
    // start() on a running timer begins anew: shown again after 2 seconds, the window waits the
    // full 3 seconds from the second show.
    m_ui->TimFirstGroup->start();
}

// A hidden window keeps no half-typed number (nor its filter), nor a hint given meanwhile.
void TCallWindowForm::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Minimising arrives as a spontaneous hide and keeps the typed number.
    if (event->spontaneous())
        return;
    m_ui->EdiNumberToDial->clear();
    m_ui->LabKontaktHinweis->hide();
}

void TCallWindowForm::closeEvent(QCloseEvent* event) {
    // Stored ahead of the branch, so a window that is merely hidden saves its place too.
    storeGeometrySetting();
    if (m_closingForGood) {
        // Null until the speed-dial keys have been created, and again once they are deleted.
        if (m_ui->SpeedDial)
            m_ui->SpeedDial->closeForGood();
        event->accept();
        return;
    }
    // hide() runs hideEvent(), which clears the dial field; ignoring the event keeps the window
    // alive for the next show.
    hide();
    event->ignore();
}

void TCallWindowForm::restoreGeometrySetting() {
    const auto store = geometryStore();
    // "Width" stands for the whole record: without it nothing has been stored, and the
    // constructor's 780 x 700 and the default column widths stay.
    if (!store->contains(QStringLiteral("Width")))
        return;
    const QRect stored(store->value(QStringLiteral("Left")).toInt(),
                       store->value(QStringLiteral("Top")).toInt(),
                       store->value(QStringLiteral("Width")).toInt(),
                       store->value(QStringLiteral("Height")).toInt());
    // A stored width or height of 0 or less is passed over, but the column widths below are still
    // restored.
    if (stored.width() > 0 && stored.height() > 0)
        setGeometry(stored);
    if (m_ui->CallList) {
        // Groups nest, so the keys read here are those under "CallWindow/Columns".
        store->beginGroup(ColumnsGroup);
        QVariantMap widths;
        for (const QString& column : store->childKeys())
            widths.insert(column, store->value(column));
        m_ui->CallList->view()->setColumnWidths(widths);
    }
}

void TCallWindowForm::storeGeometrySetting() const {
    const auto store = geometryStore();
    // geometry() leaves out the window frame, just as setGeometry() expects on restoring. With
    // frameGeometry() the window would grow by its title bar and borders at each start.
    const QRect frame = geometry();
    store->setValue(QStringLiteral("Left"), frame.left());
    store->setValue(QStringLiteral("Top"), frame.top());
    store->setValue(QStringLiteral("Width"), frame.width());
    store->setValue(QStringLiteral("Height"), frame.height());
    // the widths the user dragged in the call list, kept for the next start
    if (!m_ui->CallList)
        return;
    // Opened only after the four values above, which would otherwise land among the columns. A
    // column missing from the map keeps the width stored earlier.
    store->beginGroup(ColumnsGroup);
    const QVariantMap widths = m_ui->CallList->view()->columnWidths();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        store->setValue(it.key(), it.value());
}

} // namespace qvn
