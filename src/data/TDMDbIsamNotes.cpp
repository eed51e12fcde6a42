// The note of a journal row, written by the note dialog of the call list.
#include "data/TDMDbIsam.h"

namespace qvn {

int TDMDbIsam::UpdCallLogNotiz(const QDateTime& zeitpunkt, int callId, int handle,
                               const QString& notiz) {
    return writeJournal(QStringLiteral("UPDATE CallLog\n"
                                       "SET Notiz = :Notiz\n"
                                       "WHERE Zeitpunkt = :Zeitpunkt AND CallID = :CallID\n"
                                       "AND Handle = :Handle"),
                        {{QStringLiteral("Zeitpunkt"), zeitpunkt},
                         {QStringLiteral("CallID"), callId},
                         {QStringLiteral("Handle"), handle},
                         {QStringLiteral("Notiz"), notiz}},
                        1);
}

} // namespace qvn
