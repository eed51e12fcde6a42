#include "data/JournalSql.h"

#include <QStringList>

namespace qvn::journalsql {

namespace {

QString lines(const QStringList& l) {
    return l.join(u'\n');
}

// Whole milliseconds between connect and disconnect.
const QString Msecs = QStringLiteral(
    "CAST(round((julianday(Disconnect) - julianday(Connect)) * 86400000) AS INTEGER)");

QString seconds() {
    return Msecs + QStringLiteral(" / 1000");
}

} // namespace

QString callLogView() {
    return lines({"SELECT", "Richtung,", "Zeitpunkt,", "CallerID,", "CalledID,",
                  "CASE WHEN Richtung = 'geh' THEN CalledID ELSE CallerID END AS Rufnummer,",
                  "Name,", "Connect,", "Disconnect,", "Busy,", "Dauer,", "KID,", "Notiz,",
                  "DauerSek", "FROM CallLog", "WHERE CalledID IS NOT NULL",
                  "ORDER BY Zeitpunkt DESC"});
}

QString createRecordLog() {
    return lines({"INSERT INTO CallLog", "(Zeitpunkt, CallID, Handle, CallerID,",
                  "CalledID, Name, Richtung, Nebenstelle,", "Connect, Disconnect, Busy,",
                  "Sitzung)", "VALUES(:Zeitpunkt, :CallID, :Handle, :CallerId,",
                  ":CalledId, :Name, :Richtung, NULL,", "NULL, NULL, NULL,", ":Sitzung)"});
}

// Telephone systems reuse call identifiers and handles (the simulated one at every start): a
// call's updates must only reach its own row, the one of this session not yet ended.
const char* const OpenRowOfCall =
    "CallID = :CallID AND Handle = :Handle AND Sitzung = :Sitzung AND Disconnect IS NULL";
// News of a call that has ended (call information after its end) belongs to the row the end
// was written to, or to the row begun before that end when the end is not written yet; never
// to the row of a later call that reuses the identifiers.
const char* const RowOfEndedCall =
    "CallID = :CallID AND Handle = :Handle AND Sitzung = :Sitzung AND "
    "(Disconnect = :Disconnect OR (Disconnect IS NULL AND Zeitpunkt <= :Disconnect))";

QString updRecordLog() {
    return lines({"UPDATE CallLog", "SET", "Connect = :Connect,", "CallerID = :CallerID,",
                  "CalledID = :CalledID", "WHERE", OpenRowOfCall});
}

QString updRecordLogNumber(const QString& numberField, bool withName, bool callEnded) {
    QStringList l{"UPDATE CallLog", "SET", QStringLiteral("%1 = :%1,").arg(numberField)};
    if (withName)
        l << "Name = :Name,";
    l << "Richtung = :Richtung"
      << "WHERE" << (callEnded ? RowOfEndedCall : OpenRowOfCall);
    return lines(l);
}

QString updRecordLogConnectedID() {
    return lines({"UPDATE CallLog", "SET", "Connect = :Connect,", "CallerID = :CallerID,",
                  "CalledID = :CalledID,", "Name = :Name", "WHERE", OpenRowOfCall});
}

QString updRecordLogCallEnd() {
    return lines({"UPDATE CallLog", "SET", "Disconnect = :Disconnect", "WHERE",
                  QString::fromLatin1(OpenRowOfCall) + u';', "UPDATE CallLog",
                  "SET DauerSek = " + seconds() + ",",
                  "Dauer = printf('%02d:%02d:%02d', " + Msecs + " / 3600000, " + Msecs +
                      " / 60000 % 60, " + Msecs + " / 1000 % 60)",
                  "WHERE Connect IS NOT NULL AND", "Disconnect IS NOT NULL AND Dauer IS NULL"});
}

QString closeAbandonedCalls() {
    // A STAP row (CallID and Handle 0) records a dial command: it never gets an end, in any run.
    return lines({"UPDATE CallLog", "SET Disconnect = COALESCE(Connect, Zeitpunkt),",
                  "Dauer = :Vermerk", "WHERE Disconnect IS NULL AND Sitzung IS NOT :Sitzung",
                  "AND NOT (CallID = 0 AND Handle = 0)"});
}

QString fillDauerSek() {
    return lines({"UPDATE CallLog", "SET DauerSek = " + seconds(), "WHERE Dauer IS NOT NULL"});
}

// The newest row of the call in this session: earlier rows that reused its identifiers
// belong to other calls. Its index (CallID, Handle) hands the rows in rowid order.
const char* const NewestRowOfCall =
    " WHERE rowid = (SELECT rowid FROM CallLog WHERE CallID = :CallID AND Handle = :Handle"
    " AND Sitzung = :Sitzung ORDER BY rowid DESC LIMIT 1)";

QString updCallLogName(bool allRows) {
    return lines(
        {"WITH Partner AS (", "  SELECT rowid AS Zeile, Name AS Alt, KID AS AltKID,",
         "  CASE WHEN Richtung = 'geh' THEN CalledID ELSE CallerID END AS Nummer",
         "  FROM CallLog" + QString(allRows ? "" : NewestRowOfCall), "), Treffer AS (",
         "  SELECT p.Zeile, p.Alt, p.AltKID, k.ID,",
         "  substr(ifnull(k.Name, '') || ', ' || ifnull(k.Vorname, '') ||",
         "    CASE WHEN p.Nummer = k.ArbeitK THEN ' [Arbeit]'",
         "    WHEN p.Nummer = k.MobilK THEN ' [Mobil]' ELSE ' [Privat]' END, 1, 32) AS Anzeige",
         "  FROM Partner p JOIN Kontakte k",
         "  ON k.ArbeitK = p.Nummer OR k.MobilK = p.Nummer OR k.PrivatK = p.Nummer",
         "  WHERE p.Nummer IS NOT NULL", ")",
         "UPDATE CallLog SET Name = Treffer.Anzeige, KID = Treffer.ID",
         "FROM Treffer WHERE CallLog.rowid = Treffer.Zeile",
         // a row that has its name already is not written again (nor its search index)
         "AND (Treffer.Alt IS NOT Treffer.Anzeige OR Treffer.AltKID IS NOT Treffer.ID)"});
}

QString retentionPurge() {
    // "date <= today - N" as a range on the stored text, so that the index on Zeitpunkt serves
    return lines(
        {"DELETE FROM CallLog",
         "WHERE Zeitpunkt < date('now', 'localtime', printf('%d days', 1 - :AnzahlTage))"});
}

QString contactsByNumberEnd() {
    return lines({"SELECT * FROM Kontakte", "WHERE", "(ArbeitKRev >= :Von AND ArbeitKRev < :Bis)",
                  "OR", "(MobilKRev >= :Von AND MobilKRev < :Bis)", "OR",
                  "(PrivatKRev >= :Von AND PrivatKRev < :Bis)"});
}

QString deleteOutlookContacts() {
    return lines({"DELETE FROM Kontakte", "WHERE Datenursprung = :OutlookProfil"});
}

QString alarmLogView() {
    return lines({"SELECT ", "Zeitpunkt, ", "Typ,", "Event,", "Absender,", "Ziel,", "Richtung",
                  "FROM AlarmLog", "ORDER BY Zeitpunkt DESC"});
}

} // namespace qvn::journalsql
