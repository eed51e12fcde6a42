// The softphone's debug blocks in MemoSip.
#include "links/sip/TFLinkSip.h"

namespace qvn {

// Writes the label, the call's details, the extra lines and an empty line that closes the block.
// The call may be null, as for OnPlayed, and its details are then left out.
void TFLinkSip::logBlock(const QString& label, const CallPtr& call, const QStringList& extra) {
    if (!debugging())
        return;
    log(label);
    if (call) {
        log(QStringLiteral(" SessionID: ") + QString::number(call->SessionID()));
        log(QStringLiteral(" SessionNo: ") + QString::number(call->SessionNo()));
        log(call->CallType() == ctOutgoing ? QStringLiteral(" Outgoing")
                                           : QStringLiteral(" Incoming"));
        log(QStringLiteral(" RemoteUser: ") + call->RemoteUser());
    }
    for (const QString& line : extra)
        log(line);
    logLineAsIs(QString());
}

// Adds the row count straight to the label, so the label must bring its own separator.
void TFLinkSip::logRows(const QString& label, int rows) {
    log(label + QString::number(rows));
}

} // namespace qvn
