/*
 * Brings the tables of both databases to the layout that Schema's definitions give. prepareTables
 * puts each table through existsOrCreate, directly or by way of its prepare function; a table
 * created there already has the current layout, so the upgrade steps run only on one that existed
 * before. Those steps go through TableUpgrade, which looks at the stored layout and acts only when
 * a step's condition holds, so the preparation can run again on upgraded tables. The journal and
 * contact tables get their support indexes and search structures in either case, once their
 * columns are there.
 */
#include "data/SchemaUpgrade.h"

#include "data/ContactSearchIndex.h"
#include "data/ContactSortKey.h"
#include "data/DataLog.h"
#include "data/JournalPartners.h"
#include "data/JournalSearchIndex.h"
#include "data/JournalSql.h"
#include "data/ReversedContactKeys.h"
#include "data/Schema.h"
#include "data/TableStructure.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace qvn::schema {

namespace {

// Upgrade steps of one existing table, each testing its own condition on the current layout.
class TableUpgrade {
public:
    TableUpgrade(DbConnection& db, TableDef def)
        : db(db)
        , def(std::move(def)) {}

    // Adds the field when missing, after the nearest field that precedes it in the current
    // layout and exists, so an older layout ends in the current order. A non-null `dflt`
    // replaces the field's default. True when added.
    bool addIfMissing(const QString& field, const QString& dflt = QString()) {
        if (structure::findField(db, def.name, field))
            return false;
        // The name must be in the definition: the result of the lookup is dereferenced unchecked.
        FieldDef added = *def.field(field);
        if (!dflt.isNull())
            added.defaultValue = dflt;
        structure::addField(db, def.name, added, positionFor(field));
        return true;
    }

    void setDefaultIfEmpty(const QString& field, const QString& dflt) {
        changeIf(
            field, [](const FieldDef& f) { return f.defaultValue.isEmpty(); },
            [&](FieldDef& f) { f.defaultValue = dflt; });
    }

    // The default is written only together with the new size: a field whose size does not meet
    // `when` keeps its old default, whatever `dflt` says. A null `dflt` keeps it in both cases.
    void resizeIf(const QString& field, const std::function<bool(int)>& when, int size,
                  const QString& dflt) {
        changeIf(
            field, [&](const FieldDef& f) { return when(f.size); },
            [&](FieldDef& f) {
                f.size = size;
                if (!dflt.isNull())
                    f.defaultValue = dflt;
            });
    }

    // `to` is a whole definition, so the other attributes change along with the name. On the next
    // run the old name is no longer found and the step does nothing.
    void renameField(const QString& from, const FieldDef& to) {
        if (structure::findField(db, def.name, from))
            structure::changeField(db, def.name, from, to);
    }

    // A name the definition does not list adds nothing and raises no error.
    void addIndexIfMissing(const QString& indexName) {
        if (structure::hasIndex(db, def.name, indexName))
            return;
        for (const IndexDef& index : def.indexes)
            if (index.name == indexName)
                structure::addIndex(db, def.name, index);
    }

private:
    // Edits a copy of the field as it is stored, not as the definition has it, so attributes that
    // `change` leaves alone keep their present values. A missing field is skipped, not added.
    void changeIf(const QString& field, const std::function<bool(const FieldDef&)>& when,
                  const std::function<void(FieldDef&)>& change) {
        std::optional<FieldDef> current = structure::findField(db, def.name, field);
        if (!current || !when(*current))
            return;
        change(*current);
        structure::changeField(db, def.name, field, *current);
    }

    // Walks back through the definition from the field to the first predecessor the table has, and
    // returns the zero-based place after it. With A, B, C, D defined and A, D present, C finds no
    // B, then A at 0, and gets 1: A, C, D. Without a predecessor the field goes to the front.
    int positionFor(const QString& field) const {
        const QList<FieldDef> present = structure::fields(db, def.name);
        for (qsizetype i = def.fields.indexOf(*def.field(field)) - 1; i >= 0; --i)
            for (qsizetype p = 0; p < present.size(); ++p)
                if (present[p].name.compare(def.fields[i].name, Qt::CaseInsensitive) == 0)
                    return int(p + 1);
        return 0;
    }

    DbConnection& db;
    TableDef def;
};

// Creates the table when missing; true when it existed and may need upgrading.
bool existsOrCreate(DbConnection& db, const TableDef& def) {
    if (structure::tableExists(db, def.name))
        return true;
    qCDebug(lcData).noquote() << "creating the table" << def.name << "in" << db.filePath();
    structure::createTable(db, def);
    return false;
}

void addSupportIndexes(DbConnection& db, const QString& table) {
    for (const QString& sql : supportIndexesSql(table))
        db.exec(sql);
}

void prepareLdap(DbConnection& db) {
    const TableDef def = qvnLdap();
    if (!existsOrCreate(db, def))
        return;
    TableUpgrade up(db, def);
    // a field added to an older table defaults to the old mechanism name
    up.addIfMissing(QStringLiteral("AuthMechanism"), QStringLiteral("amSimple"));
    for (const char* f : {"SQL", "SqlAktiv", "SSLCertStore", "SSLCertStorePassword",
                          "SSLCertStoreType", "SSLCertSubject", "SSLStartMode", "SSLNichtPruefen"})
        up.addIfMissing(QLatin1String(f));
    up.setDefaultIfEmpty(QStringLiteral("SearchTimeout"), QStringLiteral("10"));
    up.setDefaultIfEmpty(QStringLiteral("SearchLimit"), QStringLiteral("0"));
    up.setDefaultIfEmpty(QStringLiteral("CN"), def.field(QStringLiteral("CN"))->defaultValue);
    // Only a size of exactly 64 becomes 96; a field of another size, smaller or larger, is left as
    // it is.
    for (const char* f : {"DN", "CN"})
        up.resizeIf(
            QLatin1String(f), [](int size) { return size == 64; }, 96, QString());
}

void prepareDbs(DbConnection& db) {
    const TableDef def = qvnDbs();
    if (!existsOrCreate(db, def))
        return;
    TableUpgrade up(db, def);
    for (const char* f : {"Datenbankverzeichnis", "Privatverzeichnis"})
        up.resizeIf(
            QLatin1String(f), [](int size) { return size < 255; }, 255, QString());
}

void prepareOutlook(DbConnection& db) {
    const TableDef def = qvnOutlook();
    if (!existsOrCreate(db, def))
        return;
    // 128 characters cut deeper folders and longer address-book URLs off
    const int size = def.field(QStringLiteral("FolderID"))->size;
    // The target size comes from the definition, so raising it there also widens existing tables
    // at their next preparation. Fields already as wide or wider are not cut.
    TableUpgrade(db, def).resizeIf(
        QStringLiteral("FolderID"), [size](int current) { return current < size; }, size,
        QString());
}

void prepareCallLog(DbConnection& db) {
    const TableDef def = callLog();
    if (existsOrCreate(db, def)) {
        TableUpgrade up(db, def);
        up.addIndexIfMissing(QStringLiteral("SekIndZeitpunkt"));
        up.addIndexIfMissing(QStringLiteral("SekIndName"));
        for (const char* f : {"KID", "Dauer", "Notiz", "Device"})
            up.addIfMissing(QLatin1String(f));
        // The fill runs only in the run that adds the column; afterwards the column is found and
        // the existing rows are not filled again.
        if (up.addIfMissing(QStringLiteral("DauerSek")))
            db.exec(journalsql::fillDauerSek());
        up.addIfMissing(QStringLiteral("Sitzung"));
    }
    addSupportIndexes(db, def.name);
    journalsearch::ensure(db);
    journalpartners::ensure(db);
}

bool prepareKontakte(DbConnection& db) {
    const TableDef def = kontakte();
    bool keysAdded = false;
    if (existsOrCreate(db, def)) {
        // first: every rebuild below would carry the index over
        reversedkeys::dropFunctionIndexes(db);
        TableUpgrade up(db, def);
        for (const char* f :
             {"Firma", "Erstellt", "Editiert", "Datenursprung", "Foto", "Bemerkung"})
            up.addIfMissing(QLatin1String(f));
        // The call stands left of || so that it runs for each of the three fields. The other way
        // round, the first field added would make the flag true and the remaining ones would be
        // skipped.
        for (const char* f : {"ArbeitK", "MobilK", "PrivatK"})
            keysAdded = up.addIfMissing(QLatin1String(f)) || keysAdded;
        // Unlike the "smaller than" tests of other tables, this also brings a larger size down to
        // the fixed one.
        const auto not255 = [](int size) {
            return size != 255;
        };
        const auto not32 = [](int size) {
            return size != 32;
        };
        up.resizeIf(QStringLiteral("UID"), not255, 255, QStringLiteral(";"));
        up.resizeIf(QStringLiteral("Datenursprung"), not32, 32, QStringLiteral(";"));
        for (const QString& key : reversedkeys::keyColumns())
            up.addIfMissing(reversedkeys::columnOf(key));
        up.addIfMissing(contactsortkey::column());
    }
    // These steps come after the block above, so that the key and sort columns exist in an
    // upgraded table too.
    addSupportIndexes(db, def.name);
    reversedkeys::ensure(db);
    contactsortkey::ensure(db);
    contactsearch::ensure(db);
    return keysAdded;
}

void renameOldTetherTable(DbConnection& db) {
    const QString old = QStringLiteral("Tethering");
    // with both tables present the old one is left alone instead of failing every start
    if (!structure::tableExists(db, old) || structure::tableExists(db, qvnTether().name))
        return;
    structure::renameTable(db, old, qvnTether().name);
    // Handles pending events for up to 100 ms in all: each pass may take only the time left, 70 ms
    // after 30 have gone. Handlers can therefore run here while the later tables are still
    // unprepared.
    const QDeadlineTimer settle(100);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(settle.remainingTime()));
}

void prepareTether(DbConnection& db) {
    const TableDef def = qvnTether();
    if (!existsOrCreate(db, def))
        return;
    TableUpgrade up(db, def);
    // Comes before the additions, so that positionFor already finds the field under its new name.
    up.renameField(QStringLiteral("Alarm"), *def.field(QStringLiteral("Hilfe")));
    for (const char* f : {"Feuer", "Polizei", "Amok", "CallPopup"})
        up.addIfMissing(QLatin1String(f));
    // 32 characters cut longer identities, so two of them with one beginning shared a row
    const int size = def.field(QStringLiteral("ManagerText"))->size;
    up.resizeIf(
        QStringLiteral("ManagerText"), [size](int current) { return current < size; }, size,
        QString());
}

} // namespace

PreparationResult prepareTables(DbConnection& data, DbConnection& programData) {
    PreparationResult result;
    prepareLdap(programData);
    prepareDbs(programData);
    prepareOutlook(programData);
    // These two are only created when missing; an existing one gets no upgrade steps.
    for (const TableDef& def : {lumisig(), qvnZieltasten()})
        existsOrCreate(programData, def);
    prepareCallLog(data);
    result.contactKeysAdded = prepareKontakte(data);
    // Has to precede prepareTether, which would otherwise create an empty table under the new
    // name; with both present, the old rows would never be taken over.
    renameOldTetherTable(data);
    prepareTether(data);
    for (const TableDef& def : {qvnAlarme(), alarmLog()})
        existsOrCreate(data, def);
    return result;
}

} // namespace qvn::schema
