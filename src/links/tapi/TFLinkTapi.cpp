/*
 * Builds the link to a telephone line, wires the line's signals to the call list, the settings'
 * line box and the link's own signals, and opens, closes and dials on that line. The constructor
 * creates line, list and timer first, then connects them, and sets the state of the actions last.
 * Activation picks a device, waits for it to become available and opens it; deactivation closes it
 * again. These operations run inside guarded() and report 0 for success or a negative code.
 */
#include "links/tapi/TFLinkTapi.h"

#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "links/BoundedWait.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"
#include "widgets/ControlProperty.h"

#include <QComboBox>
#include <QLayout>
#include <QTimer>
#include <QTreeWidget>

namespace qvn {

TFLinkTapi::TFLinkTapi(QComboBox* lineBox, QCheckBox* debugBox, CallJournal* journal,
                       QWidget* parent)
    : DeviceLink(LinkKind::Tapi, debugBox, parent)
    , hbTapiLine1(new ThbTapiLine(this))
    , LVTapi(new QTreeWidget(this))
    , m_lineBox(lineBox)
    , m_durationTimer(new QTimer(this)) {
    setJournal(journal);
    setObjectName(QStringLiteral("FLinkTapi"));
    hbTapiLine1->setObjectName(QStringLiteral("hbTapiLine1"));
    addClearMenu();
    LVTapi->setObjectName(QStringLiteral("LVTapi"));
    LVTapi->setRootIsDecorated(false);
    LVTapi->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVTapi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVTapi->setHeaderLabels({QStringLiteral("Ruf"), QStringLiteral("Partner"),
                             QStringLiteral("Name"), QStringLiteral("Status"),
                             QStringLiteral("Konferenz"), QStringLiteral("Dauer")});
    // Widths follow the order of the header labels, 48 for "Ruf" up to 64 for "Dauer", so a new
    // column needs an entry in both lists.
    int column = 0;
    for (int width : {48, 80, 100, 100, 80, 64})
        LVTapi->setColumnWidth(column++, width);
    layout()->addWidget(LVTapi);
    setConnectionView(LVTapi);
    connectActions();
    m_durationTimer->setInterval(1000);
    connect(m_durationTimer, &QTimer::timeout, this, &TFLinkTapi::showDurations);
    // RefreshCallList takes no arguments, so Qt drops those of the signal. Connected before
    // connectLineEvents(), it has rebuilt the list by the time the debug block for the same state
    // change is written.
    connect(hbTapiLine1, &ThbTapiLine::callState, this, &TFLinkTapi::RefreshCallList);
    connect(hbTapiLine1, &ThbTapiLine::callDeallocate, this, &TFLinkTapi::RefreshCallList);
    fillLineList();
    // A line that appears later still reaches the settings' list.
    connect(hbTapiLine1, &ThbTapiLine::devicesChanged, this, [this] { fillLineList(); });
    connect(hbTapiLine1, &ThbTapiLine::deviceClose, this, [this] {
        Q_EMIT deviceStateChanged();
        Q_EMIT onlineChanged(false);
    });
    connect(hbTapiLine1, &ThbTapiLine::error, this,
            [this](const QString& message) { log(QStringLiteral(" TapiLineError: ") + message); });
    connectLineEvents();
    connectForwarding();
    updateActions();
}

TFLinkTapi::~TFLinkTapi() {
    // The line closes with the link, without telling a call window that may be gone.
    hbTapiLine1->blockSignals(true);
    guarded([this] { hbTapiLine1->close(); });
}

bool TFLinkTapi::fillLineList() {
    const QStringList names = hbTapiLine1->deviceList();
    if (names.isEmpty() || !m_lineBox)
        return false;
    // Names are added only while the box is empty, so a repeated call neither duplicates them nor
    // disturbs the selection.
    if (m_lineBox->count() == 0) {
        m_lineBox->addItems(names);
        // An index restored before the list was there.
        const QVariant pending = m_lineBox->property(PendingItemIndex);
        // With two names a pending index of 3 is ignored. The property is cleared in either case,
        // so a restored index is tried once.
        if (pending.isValid() && pending.toInt() < m_lineBox->count())
            m_lineBox->setCurrentIndex(pending.toInt());
        m_lineBox->setProperty(PendingItemIndex, QVariant());
    }
    return true;
}

QString TFLinkTapi::deviceName() const {
    return hbTapiLine1->deviceName();
}

bool TFLinkTapi::isDeviceActive() const {
    return hbTapiLine1->isOpen();
}

int TFLinkTapi::ActivateDevice() {
    return ActivateDevice(m_lineBox ? m_lineBox->currentIndex() : 0);
}

int TFLinkTapi::ActivateDevice(int lineIndex) {
    WaitCursor cursor;
    // Stays -1 unless the block below sets it, so a block that ends early counts as a failed
    // opening.
    int result = -1;
    guarded([this, lineIndex, &result] {
        hbTapiLine1->setDeviceID(qMax(0, lineIndex));
        // The link may be destroyed during the wait. The QPointer then turns null, which ends the
        // wait before hbTapiLine1 is touched and leaves the block with -2, like a timeout.
        QPointer<TFLinkTapi> self(this);
        if (!waitUntil(AvailableWaitMs,
                       [this, self] { return !self || hbTapiLine1->available(); }) ||
            !self) {
            result = -2;
            return;
        }
        Q_EMIT onlineChanged(true);
        hbTapiLine1->open();
        if (hbTapiLine1->isOpen()) {
            Q_EMIT onlineChanged(true);
            Q_EMIT deviceStateChanged();
            result = 0;
            return;
        }
        prompter().message(caption::Warning,
                           QStringLiteral("Aktivierung Device TAPI gescheitert."));
        Q_EMIT onlineChanged(false);
        Q_EMIT deviceStateChanged();
    });
    return result;
}

int TFLinkTapi::DeactivateDevice() {
    // Both signals go out even if the line was already closed. An exception from close() skips
    // them.
    const bool ok = guarded([this] {
        if (hbTapiLine1->isOpen())
            hbTapiLine1->close();
        Q_EMIT deviceStateChanged();
        Q_EMIT onlineChanged(false);
    });
    return ok ? 0 : -1;
}

int TFLinkTapi::DialNumber(const QString& number) {
    // The number goes to the line as given; unlike CallActionExecute, nothing translates it first.
    return guarded([this, &number] { hbTapiLine1->makeCall(number); }) ? 0 : -1;
}

int TFLinkTapi::PickupNumber(const QString& extension) {
    // Here -2 means that the line is not open, which DialNumber does not check.
    if (!hbTapiLine1->isOpen())
        return -2;
    return guarded([this, &extension] { hbTapiLine1->pickup(0, extension, QStringLiteral("0")); })
               ? 0
               : -1;
}

} // namespace qvn
