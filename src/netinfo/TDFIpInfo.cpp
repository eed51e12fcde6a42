#include "netinfo/TDFIpInfo.h"

#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "netinfo/AdapterSource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace qvn {

namespace {
// `hint` serves as both the action's text and its tool tip; the object name lets the action be
// found among the window's children.
QAction* toolAction(QToolBar* bar, const char* name, QStyle::StandardPixmap icon,
                    const QString& hint) {
    QAction* action = bar->addAction(QApplication::style()->standardIcon(icon), hint);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    return action;
}
} // namespace

TDFIpInfo::TDFIpInfo(std::unique_ptr<AdapterSource> source, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_source(std::move(source)) {
    setObjectName(QStringLiteral("DFIpInfo"));
    setWindowTitle(QStringLiteral("Netzwerkadapter / - einstellungen"));
    // The window deletes itself when closed, so it must be created with new, and a pointer kept to
    // it is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = new QToolBar(this);
    TBDHCPRelease = toolAction(bar, "TBDHCPRelease", QStyle::SP_DialogDiscardButton,
                               QStringLiteral("IP-Adresse des aktuellen Adapters freigeben"));
    TBDHCPRenew = toolAction(bar, "TBDHCPRenew", QStyle::SP_BrowserReload,
                             QStringLiteral("IP-Adresse des aktuellen Adapters erneuern"));

    auto* nics = new QGroupBox(QStringLiteral("Netzwerk-Schnittstellen"), this);
    lbNIC = new QListWidget(nics);
    lbNIC->setObjectName(QStringLiteral("lbNIC"));
    (new QVBoxLayout(nics))->addWidget(lbNIC);

    auto* details = new QGroupBox(QStringLiteral("Adapter-Information"), this);
    lvwInfo = new QTableWidget(0, 2, details);
    lvwInfo->setObjectName(QStringLiteral("lvwInfo"));
    lvwInfo->setHorizontalHeaderLabels({QStringLiteral("Eigenschaft"), QStringLiteral("Wert")});
    lvwInfo->setColumnWidth(0, 200);
    lvwInfo->setColumnWidth(1, 250);
    lvwInfo->horizontalHeader()->setStretchLastSection(true);
    lvwInfo->verticalHeader()->hide();
    lvwInfo->setShowGrid(true);
    lvwInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    lvwInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy the table builds its context menu from its own actions, so adding
    // PUCopyValue below is enough to show it.
    lvwInfo->setContextMenuPolicy(Qt::ActionsContextMenu);
    PUCopyValue = new QAction(QStringLiteral("Wert kopieren ..."), lvwInfo);
    PUCopyValue->setObjectName(QStringLiteral("PUCopyValue"));
    lvwInfo->addAction(PUCopyValue);
    (new QVBoxLayout(details))->addWidget(lvwInfo);

    ButClose = new QPushButton(QStringLiteral("Schliessen"), this);
    ButClose->setObjectName(QStringLiteral("ButClose"));

    auto* lists = new QHBoxLayout;
    lists->addWidget(nics, 1);
    lists->addWidget(details, 3);
    auto* layout = new QVBoxLayout(this);
    // As the layout's menu bar the tool bar sits above the other contents and takes no place among
    // the layout's items.
    layout->setMenuBar(bar);
    layout->addLayout(lists, 1);
    layout->addWidget(ButClose, 0, Qt::AlignRight);
    resize(760, 520);

    // The signal follows the current row, so moving through the list with the keyboard updates the
    // table just as a click does.
    connect(lbNIC, &QListWidget::currentRowChanged, this,
            [this] { guarded([this] { lbNICClick(); }); });
    connect(TBDHCPRelease, &QAction::triggered, this, [this] { changeLease(false); });
    connect(TBDHCPRenew, &QAction::triggered, this, [this] { changeLease(true); });
    connect(PUCopyValue, &QAction::triggered, this, &TDFIpInfo::copyValue);
    connect(ButClose, &QPushButton::clicked, this, &QWidget::close);
    // Filling comes last because it uses both the list and the table.
    guarded([this] { FormCreate(); });
}

// Defined here because the header only declares AdapterSource, and deleting m_source needs the
// complete type.
TDFIpInfo::~TDFIpInfo() = default;

void TDFIpInfo::FormCreate() {
    // Clearing the list and setting the row would emit currentRowChanged, and each signal would
    // read all adapters again. With the signals blocked, the call at the end shows the details
    // once, also for an empty list.
    const QSignalBlocker quiet(lbNIC);
    lbNIC->clear();
    for (const AdapterInfo& adapter : m_source->adapters())
        lbNIC->addItem(adapter.description);
    if (lbNIC->count() > 0)
        lbNIC->setCurrentRow(0);
    lbNICClick();
}

// Read afresh each time: addresses and leases change while the window is open.
void TDFIpInfo::lbNICClick() {
    lvwInfo->setRowCount(0);
    const int index = lbNIC->currentRow();
    const QList<AdapterInfo> adapters = m_source->adapters();
    if (index < 0 || index >= adapters.size())
        return;
    const AdapterInfo adapter = adapters.at(index);
    showRows(adapter);
    const int reading = ++m_reading;
    m_source->askLease(adapter.adapterId, this,
                       [this, reading, adapter](const std::optional<DhcpLease>& lease) {
                           if (!lease || reading != m_reading)
                               return;
                           AdapterInfo leased = adapter;
                           leased.setLease(*lease);
                           showRows(leased);
                       });
}

void TDFIpInfo::showRows(const AdapterInfo& adapter) {
    const int selected = lvwInfo->currentRow();
    lvwInfo->setRowCount(0);
    for (const auto& [caption, value] : adapter.rows()) {
        const int row = lvwInfo->rowCount();
        lvwInfo->insertRow(row);
        lvwInfo->setItem(row, 0, new QTableWidgetItem(caption));
        lvwInfo->setItem(row, 1, new QTableWidgetItem(value));
    }
    if (selected >= 0)
        lvwInfo->selectRow(selected);
}

void TDFIpInfo::changeLease(bool renew) {
    const int index = lbNIC->currentRow();
    if (index < 0)
        return;
    const QString adapterId = m_source->adapters().value(index).adapterId;
    setLeaseActionsWaiting(true);
    auto busy = std::make_shared<WaitCursor>();
    auto done = [this, busy](const QString& error) mutable {
        busy.reset();
        setLeaseActionsWaiting(false);
        if (!error.isEmpty())
            prompter().message(caption::Error, error);
        guarded([this] { lbNICClick(); });
    };
    if (renew)
        m_source->renewLease(adapterId, this, std::move(done));
    else
        m_source->releaseLease(adapterId, this, std::move(done));
}

void TDFIpInfo::setLeaseActionsWaiting(bool waiting) {
    const QString wait = QStringLiteral(" (wartet noch auf die Antwort des NetworkManagers)");
    TBDHCPRelease->setEnabled(!waiting);
    TBDHCPRenew->setEnabled(!waiting);
    TBDHCPRelease->setToolTip(QStringLiteral("IP-Adresse des aktuellen Adapters freigeben") +
                              (waiting ? wait : QString()));
    TBDHCPRenew->setToolTip(QStringLiteral("IP-Adresse des aktuellen Adapters erneuern") +
                            (waiting ? wait : QString()));
}

void TDFIpInfo::copyValue() {
    const int row = lvwInfo->currentRow();
    if (row < 0)
        return;
    // Both cells exist in each row, as lbNICClick() inserts them together. The copied value ends
    // with a line break.
    QApplication::clipboard()->setText(lvwInfo->item(row, 1)->text() + QLatin1Char('\n'));
}

} // namespace qvn
