#pragma once

#include <QString>

// The statements of the call journal and its neighbours, in the engine's dialect. Values come
// only through the named parameters each text names.
namespace qvn::journalsql {

// The journal view: every row with a called number, newest first; `Rufnummer` is the other
// party's number.
QString callLogView();
// A row belongs to the session (:Sitzung) that made it; the updates of a call reach only the
// open row of this session, as call identifiers and handles start again in every session.
// :Zeitpunkt :CallID :Handle :CallerId :CalledId :Name :Richtung :Sitzung
QString createRecordLog();
// :Connect :CallerID :CalledID :Handle :CallID :Sitzung
QString updRecordLog();
// One number of the row (CalledID or CallerID) and its direction; the name only `withName`.
// The row of a running call, or with `callEnded` the row of a call that ended at :Disconnect.
// :CalledID or :CallerID, [:Name], :Richtung, :CallID, :Handle, :Sitzung, [:Disconnect]
QString updRecordLogNumber(const QString& numberField, bool withName, bool callEnded = false);
// :Connect :CallerID :CalledID :Name :CallID :Handle :Sitzung
QString updRecordLogConnectedID();
// Two statements: the call's end time, then the duration of every row that has both times
// but none yet. :Disconnect :CallID :Handle :Sitzung
QString updRecordLogCallEnd();
// Closes the rows that other sessions left open (the program ended or crashed during the
// call): the end is the last time known of the call, the duration the mark :Vermerk.
// :Sitzung :Vermerk
QString closeAbandonedCalls();
// Fills DauerSek of every row with a duration text (after the field was added).
QString fillDauerSek();
// Name and KID of journal rows from the contact whose normalized number equals the other
// party's number; only the newest row of the call :CallID, :Handle of the session :Sitzung
// unless `allRows`. Rows whose name and KID stay as they are are left alone.
QString updCallLogName(bool allRows);
// Deletes the rows whose date is :AnzahlTage days before today or older.
QString retentionPurge();
// Contacts with a normalized number ending in a digit string, answered through the index on
// the reversed numbers: :Von = the reversed digits, :Bis = the first text past that prefix.
QString contactsByNumberEnd();
// :OutlookProfil
QString deleteOutlookContacts();
QString alarmLogView();

} // namespace qvn::journalsql
