/*
 * Describes the program's database tables as data: each table function builds a new TableDef with
 * the fields, indexes and first rows of one table, and nothing here touches a database. Small
 * helpers build the fields and index parts, and two list functions hand the definitions out in
 * groups. Field order counts, as the first rows give their values by position. Partial indexes and
 * indexes over an expression come as ready SQL from a separate function, which shares its source
 * expression with the phonebook search.
 */
#include "data/Schema.h"

namespace qvn::schema {

namespace {

// The size is more than a storage limit: ReversedContactKeys reads it from kontakte() and writes
// one substr per position up to it.
FieldDef str(const QString& name, int size, const QString& dflt = {}) {
    return {name, FieldType::String, size, dflt, {}};
}
// Size 0 stands for a type without a length of its own; defaults are given as text whatever the
// type, such as "3" for an integer.
FieldDef typed(const QString& name, FieldType type, const QString& dflt = {}) {
    return {name, type, 0, dflt, {}};
}
FieldDef integer(const QString& name, const QString& dflt = {}) {
    return typed(name, FieldType::Integer, dflt);
}
FieldDef dateTime(const QString& name) {
    return typed(name, FieldType::DateTime);
}
FieldDef memo(const QString& name) {
    return typed(name, FieldType::Memo);
}
FieldDef autoInc(const QString& name) {
    return typed(name, FieldType::AutoInc);
}

IndexDef primary(const QList<IndexPart>& parts) {
    return {PrimaryIndexName, parts, true};
}
// Index names repeat between tables (SekIndZeitpunkt is in CallLog and AlarmLog), so a name
// identifies an index only together with its table.
IndexDef secondary(const QString& name, const QList<IndexPart>& parts) {
    return {name, parts, false};
}
IndexPart asc(const QString& field) {
    return {field, false};
}
// The second value marks a descending part; asc() sets it to false.
IndexPart desc(const QString& field) {
    return {field, true};
}

// The default of one-character flags that start switched on; those that start off pass "F"
// instead.
const QString Flag = QStringLiteral("T");

} // namespace

// Dauer is the duration as text and DauerSek the same in whole seconds: a call of 3725000 ms gets
// "01:02:05" and 3725. Sitzung ties a row to the session that made it, because CallID and Handle
// are reused. Name's 32 characters match the cut in updCallLogName, so the two change together.
TableDef callLog() {
    return {
        QStringLiteral("CallLog"),
        {dateTime("Zeitpunkt"), integer("CallID"), integer("Handle"), str("CallerID", 32),
         str("CalledID", 32), str("Name", 32), str("Richtung", 10), str("Nebenstelle", 16),
         dateTime("Connect"), dateTime("Disconnect"), dateTime("Busy"), str("Dauer", 10),
         integer("KID"), str("Device", 10), memo("Notiz"), integer("DauerSek"), str("Sitzung", 36)},
        {primary({desc("Zeitpunkt"), asc("CallID"), asc("Handle")}),
         secondary("SekIndZeitpunkt", {asc("Zeitpunkt")}), secondary("SekIndName", {asc("Name")})},
        {}};
}

// Each reversed column needs the size of its key, as it holds the same characters backwards:
// "12345" becomes "54321", positions 20 to 6 adding nothing. The key's size is written into the
// trigger text, and an existing trigger is kept, so a larger size alone would leave the extra
// characters out of the reversal.
TableDef kontakte() {
    return {QStringLiteral("Kontakte"),
            {autoInc("ID"), str("UID", 255), str("Arbeit", 20), str("Mobil", 20), str("Privat", 20),
             str("Name", 32), str("Vorname", 32), str("Anrede", 10), str("Titel", 10),
             str("Firma", 32), dateTime("Erstellt"), dateTime("Editiert"), str("Datenursprung", 32),
             typed("Foto", FieldType::Graphic), memo("Bemerkung"), str("ArbeitK", 20),
             str("MobilK", 20), str("PrivatK", 20),
             // the keys reversed, kept by triggers (ReversedContactKeys)
             str("ArbeitKRev", 20), str("MobilKRev", 20), str("PrivatKRev", 20),
             // the list's order, kept by triggers (ContactSortKey)
             str("Sortname", 70)},
            {primary({asc("Name"), asc("Vorname"), asc("UID")}),
             secondary("SekIndName", {asc("Arbeit"), asc("Mobil"), asc("Privat")})},
            {}};
}

// Hilfe, Feuer, Polizei and Amok bear the names that qvnAlarme seeds as AlarmTyp. Of the flags,
// CallPopup alone starts off.
TableDef qvnTether() {
    return {QStringLiteral("QVNTether"),
            {str("ManagerText", 255), str("Name", 20), str("Vorname", 20), str("Nebenstelle", 20),
             str("Identifier", 64), str("UID", 64), str("Hilfe", 1, Flag), str("Feuer", 1, Flag),
             str("Polizei", 1, Flag), str("Amok", 1, Flag), str("CallState", 1, Flag),
             str("CallPopup", 1, QStringLiteral("F")), str("Chat", 1, Flag)},
            {primary({asc("ManagerText")})},
            {}};
}

TableDef qvnAlarme() {
    return {
        QStringLiteral("QVNAlarme"),
        {str("AlarmTyp", 10),
         // wider than 64 so that the fourth initial text (72 characters) is kept whole
         str("Alarmierungstext", 96)},
        {},
        {{QStringLiteral("Hilfe"), QStringLiteral("Fühle mich unwohl - benötige dringend Hilfe!")},
         {QStringLiteral("Feuer"),
          QStringLiteral("Feueralarm! Bitte das Gebäude sofort verlassen.")},
         {QStringLiteral("Polizei"), QStringLiteral("Hilfe! - Bitte die Polizei rufen.")},
         {QStringLiteral("Amok"), QStringLiteral("Amokalarm! Ziehen Sie sich in sichere und "
                                                 "abschließbare Bereiche zurück.")}}};
}

// The primary index leads with the newest Zeitpunkt, the order alarmLogView asks for; Typ and
// Event tell apart entries of the same time.
TableDef alarmLog() {
    return {QStringLiteral("AlarmLog"),
            {dateTime("Zeitpunkt"), str("Typ", 10), str("Event", 32), str("Absender", 32),
             str("Ziel", 32), str("Richtung", 10), typed("Symbols", FieldType::Graphic),
             str("Identifier", 64)},
            {primary({desc("Zeitpunkt"), asc("Typ"), asc("Event")}),
             secondary("SekIndZeitpunkt", {asc("Zeitpunkt")})},
            {}};
}

// :SearchString in the default CN filter marks the place of the searched text: with "Mei" there,
// the filter matches surnames that begin with "Mei" and telephone numbers that contain it.
TableDef qvnLdap() {
    return {
        QStringLiteral("QVNLdap"),
        {autoInc("ID"), typed("Aktiv", FieldType::Boolean, QStringLiteral("False")),
         str("ConnectionName", 32), str("Host", 64), str("LocalHost", 32),
         str("Port", 10, QStringLiteral("389")), str("Username", 64), str("Passwort", 32),
         integer("Version", QStringLiteral("3")), integer("Timeout", QStringLiteral("60")),
         str("Anonymous", 1, Flag), str("FwHost", 32), str("FwPort", 10), str("FwTyp", 20),
         str("FwUsername", 32), str("FwPasswort", 32),
         str("AuthMechanism", 32, QStringLiteral("IamSimple")), str("DN", 96),
         str("CN", 96, QStringLiteral("(|(sn=:SearchString*)(telephoneNumber=*:SearchString*))")),
         str("Settings", 64, QStringLiteral("CodePage=65001")),
         str("SearchScope", 20, QStringLiteral("ssWholeSubtree")),
         integer("SearchTimeout", QStringLiteral("10")),
         integer("SearchLimit", QStringLiteral("0")), memo("Attributes"), memo("AssignedFields"),
         memo("SQL"), str("SqlAktiv", 1, QStringLiteral("F")),
         str("SSLCertStore", 250, QStringLiteral("MY")), str("SSLCertStorePassword", 32),
         str("SSLCertStoreType", 20, QStringLiteral("User")), str("SSLCertSubject", 32),
         str("SSLStartMode", 12, QStringLiteral("None")),
         // "T": the server's certificate is taken unchecked (self-signed test servers)
         str("SSLNichtPruefen", 1, QStringLiteral("F"))},
        {primary({asc("ID"), asc("ConnectionName")})},
        {}};
}

// Aktiv starts as "F", so a new profile takes no part in the import, which reads active profiles
// only, until it is switched on.
TableDef qvnOutlook() {
    return {
        QStringLiteral("QVNOutlook"),
        {autoInc("ID"), str("Aktiv", 1, QStringLiteral("F")), str("ConnectionName", 32),
         str("Username", 32), str("Passwort", 32), integer("Timeout", QStringLiteral("30000")),
         str("DefaultFolder", 1, Flag),
         // a path (PATH_MAX) or an address book's URL, kept whole
         str("FolderID", 4096, QStringLiteral("1")), integer("Aktivierung", QStringLiteral("1")),
         integer("ModusImport", QStringLiteral("1")), memo("Attributes"), memo("AssignedFields")},
        {primary({asc("ID"), asc("ConnectionName")})},
        {}};
}

TableDef qvnDbs() {
    // Built apart from the field list because integer() takes no minimum; the minimum is text,
    // like the default.
    FieldDef rowsetSize = integer("RowsetSize", QStringLiteral("2500"));
    rowsetSize.minimum = QStringLiteral("100");
    return {QStringLiteral("QVNDbs"),
            {autoInc("ID"), str("Aktiv", 1, QStringLiteral("F")), str("ConnectionName", 32),
             str("Typ", 12, QStringLiteral("DBIsam")), str("Modus", 10, QStringLiteral("Local")),
             // whole folder paths: 64 characters cut many
             str("Datenbankverzeichnis", 255), str("Privatverzeichnis", 255), str("Host", 32),
             str("LocalHost", 32), str("Port", 10), str("Username", 32), str("Passwort", 32),
             integer("Timeout"), str("DbsConnectionName", 40), str("DbsConnectionDefFilename", 96),
             str("DbsDriverName", 40), typed("DbsParams", FieldType::Blob),
             integer("TimeoutConnection", QStringLiteral("5000")), memo("SQL"),
             integer("TimeoutAbfrage", QStringLiteral("10000")), rowsetSize, memo("Attributes"),
             memo("AssignedFields"), memo("Log")},
            {primary({asc("ID"), asc("ConnectionName")})},
            {}};
}

namespace {

// One light step's values in field order: color, on, off, repeats, ring tone, volume, next.
using Step = std::array<QVariant, 7>;
// The color is a number and the other six values are texts, matching the integer and string fields
// that lumisig() declares for each step.
const Step DefaultStep{0, "0,0", "0,0", "0", "0", "0", "0"};

// Builds a row of 50 values: the profile name, then seven values for each of the steps 0 to 6. A
// step missing from the map gets DefaultStep, so a profile lists only the steps that differ; a key
// outside 0 to 6 would be ignored.
QVariantList lumisigRow(const QString& profile, const QMap<int, Step>& steps) {
    QVariantList row{profile};
    for (int k = 0; k < 7; ++k)
        for (const QVariant& v : steps.value(k, DefaultStep))
            row << v;
    return row;
}

} // namespace

TableDef lumisig() {
    TableDef def{QStringLiteral("Lumisig"), {str("Profile", 64)}, {}, {}};
    const char* suffixes[] = {"_Repeats", "_Rington", "_Volumne", "_NextStep"};
    // Adds the fields S0_Color to S6_NextStep, 49 in all, in the order of the values in Step. A
    // field added or moved here needs the same change in Step, DefaultStep and the seeded steps,
    // or the values land in the wrong columns.
    for (int k = 0; k < 7; ++k) {
        const QString step = QStringLiteral("S%1").arg(k);
        def.fields << integer(step + "_Color", QStringLiteral("0"))
                   << str(step + "_On", 10, QStringLiteral("0,0"))
                   << str(step + "_Off", 10, QStringLiteral("0,0"));
        for (const char* suffix : suffixes)
            def.fields << str(step + QLatin1String(suffix), 10, QStringLiteral("0"));
    }
    // Differs from DefaultStep only in its on value, "0" instead of "0,0"; the field is text, so
    // the two are stored as different values.
    Step off1 = DefaultStep;
    off1[1] = "0";
    // The last value is the next step: in the blinking profile step 0 names step 1 and this step
    // names step 0, so the two form a loop.
    Step blinkRed = {255, "0,2", "0,2", "5", "4", "1", "0"};
    Step on2 = DefaultStep;
    on2[1] = "0";
    def.seedRows = {lumisigRow(QStringLiteral("BL_OFF"),
                               {{0, {0, "0,0", "0,0", "1", "1", "0", "0"}}, {1, off1}}),
                    lumisigRow(QStringLiteral("BL_Blinken_Gelb_Rot"),
                               {{0, {65535, "0,5", "0,5", "3", "2", "1", "1"}}, {1, blinkRed}}),
                    lumisigRow(QStringLiteral("BL_Leuchten_Gelb"),
                               {{0, {65535, "1", "0,0", "3", "0", "0", "0"}}, {2, on2}})};
    return def;
}

// The seeded rows use ButtonGroup 1, which is also the field's default.
TableDef qvnZieltasten() {
    TableDef def{QStringLiteral("QVNZieltasten"),
                 {typed("ButtonGroup", FieldType::SmallInt, QStringLiteral("1")),
                  typed("ID", FieldType::SmallInt), str("Ziel", 32), str("Beschriftung", 32)},
                 {},
                 {}};
    // Gives every key its row from the start, with IDs 0 to 47 and empty target and caption.
    for (int id = 0; id < 48; ++id)
        def.seedRows << QVariantList{1, id, QString(), QString()};
    return def;
}

// The journal, the contacts and the alarm tables; of all tables, only CallLog and Kontakte here
// have further indexes in supportIndexesSql().
QList<TableDef> dataTables() {
    return {callLog(), kontakte(), qvnTether(), qvnAlarme(), alarmLog()};
}

// The connection settings, light profiles and target keys. A new table function has to be entered
// in this list or in dataTables() to be handed out with the others.
QList<TableDef> programDataTables() {
    return {qvnLdap(), qvnOutlook(), qvnDbs(), lumisig(), qvnZieltasten()};
}

// 'Manuell', an empty text and NULL all give 'Kontakte'; any other origin is cut to 20 characters,
// so two phonebooks whose names agree that far count as one source. SQLite uses an index on an
// expression only when the query holds the same expression, so SearchKontakte and
// Kontakte_Suchfolge both take it from here. After a change, an existing index keeps the old
// expression until it is dropped.
QString kontakteSourceSql() {
    return QStringLiteral(
        "CAST(CASE WHEN Datenursprung = 'Manuell' OR coalesce(Datenursprung, '') = '' "
        "THEN 'Kontakte' ELSE substr(Datenursprung, 1, 20) END AS TEXT)");
}

// The table name is compared with its case, and any table but the two named gets an empty list. IF
// NOT EXISTS lets the statements run again, but a changed definition does not replace an index
// already there under that name.
QStringList supportIndexesSql(const QString& table) {
    if (table == u"CallLog")
        return {
            // SQLite uses a partial index only when the query's conditions imply those of the
            // index. CallLog_OffeneDauer must therefore keep in step with the second statement of
            // updRecordLogCallEnd, and CallLog_Offen with the Disconnect IS NULL of the open-row
            // updates. A row leaves the first once its Dauer is written and the second once its
            // call has ended, so both stay small.
            QStringLiteral(
                R"(CREATE INDEX IF NOT EXISTS "CallLog_Call" ON "CallLog" ("CallID", "Handle"))"),
            QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "CallLog_OffeneDauer" ON "CallLog" )"
                           R"(("Connect") WHERE Connect IS NOT NULL AND )"
                           R"(Disconnect IS NOT NULL AND Dauer IS NULL)"),
            // the open rows: a call's updates find its row among them, and the start finds
            // those an earlier run left open, without reading the whole journal
            QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "CallLog_Offen" ON "CallLog" )"
                           R"(("CallID", "Handle", "Sitzung") WHERE Disconnect IS NULL)")};
    if (table != u"Kontakte")
        return {};
    QStringList out;
    // updCallLogName compares a number with all three keys joined by OR; SQLite can answer that
    // through indexes only if each of the three has one. The reversed keys get theirs in
    // ReversedContactKeys.
    for (const char* key : {"ArbeitK", "MobilK", "PrivatK"})
        out << QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "Kontakte_%1" ON "Kontakte" ("%1"))")
                   .arg(QLatin1String(key));
    // the phonebook search: the contacts in the order of its hits with every field it shows,
    // so a text most contacts hold is found without a sort or a look into the table
    out << QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "Kontakte_Suchfolge" ON "Kontakte" )"
                          R"((%1 <> 'Kontakte', %1, "Name", "Vorname", "Datenursprung", "Anrede", )"
                          R"("Titel", "Arbeit", "Mobil", "Privat"))")
               .arg(kontakteSourceSql());
    return out;
}

} // namespace qvn::schema
