/*
 * Connects the generic device link to a telephony line and keeps the call list in step with it.
 * The constructor wires the line's signals to the list, the journal handlers and the link's own
 * signals, so most work later starts from line events. Activating chooses a device, waits for it
 * and opens it; dialing and picking up then act on that line. Line calls run inside guarded, which
 * turns errors into a LinkResult instead of letting them reach the caller.
 */
#include "links/tapi/TFLinkTapi.h"

#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "links/BoundedWait.h"
#include "telephony/line/ThbTapiCall.h"
#include "telephony/line/ThbTapiLine.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QTreeWidget>

namespace qvn {

// Debug lines only when asked for (QT_LOGGING_RULES="qvn.links.*.debug=true").
Q_LOGGING_CATEGORY(lcTapiLink, "qvn.links.tapi", QtInfoMsg)

// The call list is the connection view; the call window adopts it.
TFLinkTapi::TFLinkTapi(const DeviceLinkSettings& settings, CallJournal* journal, QObject* parent)
    : DeviceLink(LinkKind::Tapi, settings, parent)
    , hbTapiLine1(new ThbTapiLine(this))
    , LVTapi(new QTreeWidget)
    , m_durationTimer(new QTimer(this)) {
    setJournal(journal);
    setObjectName(QStringLiteral("FLinkTapi"));
    hbTapiLine1->setObjectName(QStringLiteral("hbTapiLine1"));
    LVTapi->setObjectName(QStringLiteral("LVTapi"));
    LVTapi->setRootIsDecorated(false);
    LVTapi->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVTapi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVTapi->setHeaderLabels({QStringLiteral("Ruf"), QStringLiteral("Partner"),
                             QStringLiteral("Name"), QStringLiteral("Status"),
                             QStringLiteral("Konferenz"), QStringLiteral("Dauer")});
    int column = 0;
    // Widths in the order of the header labels: "Ruf" gets 48 and "Dauer" 64.
    for (int width : {48, 80, 100, 100, 80, 64})
        LVTapi->setColumnWidth(column++, width);
    setConnectionView(LVTapi);
    connectActions();
    // Only the interval is set here; the timer is not started yet.
    m_durationTimer->setInterval(1000);
    connect(m_durationTimer, &QTimer::timeout, this, &TFLinkTapi::showDurations);
    // Qt runs slots in the order they were connected. The list is thus refreshed before a dialog
    // opened later gets the same event and asks for SelectedCall.
    connect(hbTapiLine1, &ThbTapiLine::callState, this, &TFLinkTapi::RefreshCallList);
    connect(hbTapiLine1, &ThbTapiLine::callDeallocate, this, &TFLinkTapi::RefreshCallList);
    // A line that appears later still reaches the settings' list.
    connect(hbTapiLine1, &ThbTapiLine::devicesChanged, this, [this] { reportLineList(); });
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
    // An exception that leaves a destructor ends the program, so the close runs guarded.
    guarded([this] { hbTapiLine1->close(); });
}

const QLoggingCategory& TFLinkTapi::logCategory() const {
    return lcTapiLink();
}

// An empty list is not reported, so names shown earlier are not wiped.
bool TFLinkTapi::reportLineList() {
    const QStringList names = hbTapiLine1->deviceList();
    if (names.isEmpty())
        return false;
    Q_EMIT linesListed(names);
    return true;
}

QString TFLinkTapi::deviceName() const {
    return hbTapiLine1->deviceName();
}

// Asks the line itself instead of a flag, so a close that comes from the line's side counts too.
bool TFLinkTapi::isDeviceActive() const {
    return hbTapiLine1->isOpen();
}

LinkResult TFLinkTapi::ActivateDevice() {
    return ActivateDevice(settings().tapiLineIndex());
}

LinkResult TFLinkTapi::ActivateDevice(int lineIndex) {
    WaitCursor cursor;
    // Stays Failed when something below throws, since guarded then leaves the lambda early.
    LinkResult result = LinkResult::Failed;
    guarded([this, lineIndex, &result] {
        hbTapiLine1->setDeviceID(qMax(0, lineIndex));
        QPointer<TFLinkTapi> self(this);
        // The link may be deleted during the wait. The condition then turns true to end it, and
        // the second test of self keeps the code below from touching a deleted object.
        if (!waitUntil(AvailableWaitMs,
                       [this, self] { return !self || hbTapiLine1->available(); }) ||
            !self) {
            // result is a local variable of the caller's frame, so it can be written even when the
            // link is gone. No message or signal goes out on this path.
            result = LinkResult::Unavailable;
            return;
        }
        // Announced before the line is really open; if open returns with the line still closed,
        // the signal with false below takes it back.
        Q_EMIT onlineChanged(true);
        hbTapiLine1->open();
        if (hbTapiLine1->isOpen()) {
            Q_EMIT onlineChanged(true);
            Q_EMIT deviceStateChanged();
            result = LinkResult::Ok;
            return;
        }
        prompter().message(caption::Warning,
                           QStringLiteral("Aktivierung Device TAPI gescheitert."));
        Q_EMIT onlineChanged(false);
        Q_EMIT deviceStateChanged();
    });
    return result;
}

// A line that is already closed also gives Ok, and both signals still go out. If close throws,
// they are skipped and the result is Failed.
LinkResult TFLinkTapi::DeactivateDevice() {
    const bool ok = guarded([this] {
        if (hbTapiLine1->isOpen())
            hbTapiLine1->close();
        Q_EMIT deviceStateChanged();
        Q_EMIT onlineChanged(false);
    });
    return ok ? LinkResult::Ok : LinkResult::Failed;
}

// The conference dialog dials its second call through here in its hold-and-call mode.
LinkResult TFLinkTapi::DialNumber(const QString& number) {
    return guarded([this, &number] { hbTapiLine1->makeCall(number); }) ? LinkResult::Ok
                                                                       : LinkResult::Failed;
}

LinkResult TFLinkTapi::PickupNumber(const QString& extension) {
    // A closed line is told apart from a failed pickup: Unavailable here, Failed below.
    if (!hbTapiLine1->isOpen())
        return LinkResult::Unavailable;
    return guarded([this, &extension] { hbTapiLine1->pickup(0, extension, QStringLiteral("0")); })
               ? LinkResult::Ok
               : LinkResult::Failed;
}

} // namespace qvn
