#include "data/ContactStore.h"

#include "data/CheckpointsAside.h"
#include "data/ContactRules.h"
#include "data/ContactSortKey.h"
#include "data/DbConnection.h"
#include "data/ReversedContactKeys.h"
#include "data/Schema.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlField>
#include <QStringList>
#include <algorithm>

namespace qvn {

namespace {

const QString Table = QStringLiteral("Kontakte");

// The fields a contact is written with: not its ID, and not the reversed keys and the sort
// key, which the table's triggers keep.
QStringList writtenFields(const QSqlRecord& contact) {
    QStringList fields;
    for (int i = 0; i < contact.count(); ++i) {
        const QString name = contact.fieldName(i);
        if (name == u"ID" || name.endsWith(QLatin1String("KRev")) ||
            name == contactsortkey::column())
            continue;
        fields << name;
    }
    return fields;
}

// The map is keyed by field name, which is also the placeholder's name without its colon.
QVariantMap valuesOf(const QSqlRecord& contact, const QStringList& fields) {
    QVariantMap values;
    for (const QString& f : fields)
        values.insert(f, contact.value(f));
    return values;
}

// A slice of the recomputation takes about this long, so a window keeps drawing between two;
// its number of rows follows how fast the last one went.
constexpr qint64 SliceMs = 15;
constexpr qint64 FirstSliceRows = 100;
constexpr qint64 MaxSliceRows = 20000;

} // namespace

ContactStore::ContactStore(DbConnection& db)
    : m_db(db) {}

// The fields come from the table itself and are all null, which save relies on to recognize a new
// contact and a missing Erstellt.
QSqlRecord ContactStore::blank() const {
    QSqlRecord r = m_db.database().record(Table);
    r.clearValues();
    return r;
}

QSqlRecord ContactStore::load(int id) const {
    QSqlQuery q = m_db.select(QStringLiteral("SELECT * FROM Kontakte WHERE ID = :ID"),
                              {{QStringLiteral("ID"), id}});
    return q.next() ? q.record() : QSqlRecord();
}

bool ContactStore::exists(int id) const {
    return m_db
        .scalar(QStringLiteral("SELECT 1 FROM Kontakte WHERE ID = :ID"),
                {{QStringLiteral("ID"), id}})
        .isValid();
}

int ContactStore::textSize(const QString& field) {
    // the table's description is a temporary: the field is read while it lives
    const TableDef contacts = schema::kontakte();
    const FieldDef* def = contacts.field(field);
    return def && def->type == FieldType::String ? def->size : 0;
}

// The record is taken by value, so the keys and the time stamp set here do not show in the
// caller's copy.
int ContactStore::save(QSqlRecord contact) {
    if (!applyContactSaveRule(contact))
        return 0;
    const QVariant id = contact.value(QStringLiteral("ID"));
    // A null, zero or negative ID means new. writtenFields leaves the ID out, so the database
    // assigns it.
    const bool isNew = id.isNull() || id.toInt() <= 0;
    // an imported contact keeps the creation time it brings
    const QString stamp = isNew ? QStringLiteral("Erstellt") : QStringLiteral("Editiert");
    if (!isNew || contact.value(stamp).isNull())
        contact.setValue(stamp, QDateTime::currentDateTime());
    const QStringList fields = writtenFields(contact);
    QVariantMap values = valuesOf(contact, fields);
    if (isNew) {
        QStringList params;
        for (const QString& f : fields)
            params << u':' + f;
        m_db.exec(QStringLiteral("INSERT INTO Kontakte (%1) VALUES (%2)")
                      .arg(fields.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                  values);
        // SQLite keeps this value per connection, so it has to be read before another insert runs
        // on it.
        return m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt();
    }
    QStringList sets;
    for (const QString& f : fields)
        sets << f + QStringLiteral(" = :") + f;
    values.insert(QStringLiteral("ID"), id);
    m_db.exec(QStringLiteral("UPDATE Kontakte SET %1 WHERE ID = :ID")
                  .arg(sets.join(QStringLiteral(", "))),
              values);
    return id.toInt();
}

void ContactStore::remove(int id) {
    m_db.exec(QStringLiteral("DELETE FROM Kontakte WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
}

int translateContactNumbers(DbConnection& db,
                            const std::function<void(int done, int total)>& progress) {
    // An empty table gives null and thus an end of 0: the loop is skipped, progress is not called
    // and the result is 0.
    const QVariant last = db.scalar(QStringLiteral("SELECT max(rowid) FROM Kontakte"));
    const qint64 end = last.isNull() ? 0 : last.toLongLong();
    QStringList sets;
    QStringList differs;
    for (const QString& key : reversedkeys::keyColumns()) {
        // The number column is the key column without its last letter: ArbeitK is computed from
        // Arbeit.
        const QString number = key.chopped(1);
        sets << QStringLiteral("%1 = NORMALIZENUMBER(%2)").arg(key, number);
        // IS NOT also compares null, where <> would yield null and pass over a row whose key is
        // still missing.
        differs << QStringLiteral("%1 IS NOT NORMALIZENUMBER(%2)").arg(key, number);
    }
    // The lower bound is exclusive and the upper inclusive, so neighbouring slices neither overlap
    // nor leave a gap: the first covers 1 to 100, the next starts at 101.
    const QString update =
        QStringLiteral("UPDATE Kontakte SET %1 WHERE rowid > :Von AND rowid <= :Bis AND (%2)")
            .arg(sets.join(QStringLiteral(", ")), differs.join(QStringLiteral(" OR ")));
    // the many commits copy nothing back into the file on this thread
    const CheckpointsAside checkpoints(db);
    int changed = 0;
    qint64 rows = FirstSliceRows;
    QElapsedTimer took;
    for (qint64 from = 0; from < end;) {
        const qint64 to = from + rows;
        took.start();
        changed += db.exec(update, {{QStringLiteral("Von"), from}, {QStringLiteral("Bis"), to}});
        // Scales the slice to the target time: 100 rows in 5 ms give 300 next, 100 rows in 60 ms
        // give 25. The elapsed time counts as at least 1 ms to avoid dividing by zero, and at
        // least one row keeps the loop advancing.
        rows = std::clamp(rows * SliceMs / std::max<qint64>(took.elapsed(), 1), qint64(1),
                          MaxSliceRows);
        // The last slice may reach past the end, hence the min in the progress call below.
        from = to;
        // the share of the ID range done: IDs are dense enough for a progress bar
        if (progress)
            progress(int(std::min(from, end)), int(end));
    }
    return changed;
}

} // namespace qvn
