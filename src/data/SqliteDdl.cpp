/*
 * Translates field and index definitions into SQLite statements and turns catalog columns back
 * into field definitions. The writing and reading halves depend on each other's exact spelling:
 * type words, default literals and the CHECK clause are parsed again by fieldFromColumn, so a
 * change on one side needs the same change on the other. The functions only build or parse text;
 * running the statements is left to the caller.
 */
#include "data/SqliteDdl.h"

#include "data/SqlText.h"

#include <QRegularExpression>

namespace qvn::sqlite {

namespace {

// Accepts "true", "t" and "1" in either case and with blanks around; everything else becomes 0.
QString booleanLiteral(const QString& value) {
    const QString v = value.trimmed().toLower();
    return (v == u"true" || v == u"t" || v == u"1") ? QStringLiteral("1") : QStringLiteral("0");
}

bool isNumericType(FieldType type) {
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::AutoInc;
}

// Undoes quoteText: 'it''s' becomes it's. Text without enclosing quotes, such as a number, comes
// back unchanged.
QString unquoteLiteral(const QString& literal) {
    if (literal.size() >= 2 && literal.front() == u'\'' && literal.back() == u'\'')
        return literal.mid(1, literal.size() - 2)
            .replace(QStringLiteral("''"), QStringLiteral("'"));
    return literal;
}

// One term for each string field with a positive size, for example length(NEW."Ort") > 30. Memo
// fields and strings of size 0 have no limit and add none.
QStringList cutConditions(const QList<FieldDef>& fields, const QString& rowPrefix) {
    QStringList terms;
    for (const FieldDef& f : fields)
        if (f.type == FieldType::String && f.size > 0)
            terms << QStringLiteral("length(%1%2) > %3")
                         .arg(rowPrefix, quoteIdentifier(f.name))
                         .arg(f.size);
    return terms;
}

QString triggerName(const QString& table, const char* suffix) {
    return quoteIdentifier(table + u'_' + QLatin1String(suffix));
}

} // namespace

QString declaredType(const FieldDef& field) {
    switch (field.type) {
    case FieldType::String:
        return QStringLiteral("VARCHAR(%1)").arg(field.size);
    case FieldType::SmallInt:
        return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    // AutoInc shares the word INTEGER because SQLite allows AUTOINCREMENT only on a column
    // declared exactly INTEGER PRIMARY KEY.
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER");
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    case FieldType::Graphic:
        // the word BLOB gives the column blob affinity
        return QStringLiteral("GRAPHIC BLOB");
    }
    return {};
}

// A number stays bare only in a numeric field: "5" gives 5 for Integer but '5' for String. A
// numeric field whose default does not parse as a whole number gets it as quoted text.
QString defaultLiteral(const FieldDef& field) {
    if (field.defaultValue.isEmpty())
        return {};
    if (field.type == FieldType::Boolean)
        return booleanLiteral(field.defaultValue);
    bool numeric = false;
    field.defaultValue.toLongLong(&numeric);
    if (isNumericType(field.type) && numeric)
        return field.defaultValue;
    return quoteText(field.defaultValue);
}

QString columnDefinition(const FieldDef& field) {
    QString def = quoteIdentifier(field.name) + u' ' + declaredType(field);
    if (field.type == FieldType::AutoInc)
        def += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    const QString dflt = defaultLiteral(field);
    if (!dflt.isEmpty())
        def += QStringLiteral(" DEFAULT ") + dflt;
    // The spacing and the quoted name are what fieldFromColumn searches for in the CREATE text. A
    // NULL value passes the check, as SQL treats an unknown result as fulfilled.
    if (!field.minimum.isEmpty())
        def += QStringLiteral(" CHECK (%1 >= %2)")
                   .arg(quoteIdentifier(field.name), QString::number(field.minimum.toDouble()));
    return def;
}

QString createTableSql(const QString& table, const QList<FieldDef>& fields) {
    QStringList columns;
    for (const FieldDef& f : fields)
        columns << QStringLiteral("  ") + columnDefinition(f);
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)")
        .arg(quoteIdentifier(table), columns.join(QStringLiteral(",\n")));
}

// Index "Name" of table "Kontakte" is stored as Kontakte_Name.
QString physicalIndexName(const QString& table, const QString& indexName) {
    return table + u'_' + indexName;
}

QString createIndexSql(const QString& table, const IndexDef& index) {
    QStringList parts;
    for (const IndexPart& p : index.parts)
        parts << quoteIdentifier(p.field) + (p.descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
             quoteIdentifier(physicalIndexName(table, index.name)), quoteIdentifier(table),
             parts.join(QStringLiteral(", ")));
}

// SQLite triggers cannot change NEW, so the row is corrected by an UPDATE after it was written.
// That UPDATE may set off the CutUpd trigger, but the texts then fit, its WHEN is false and the
// chain ends. Without string fields of a positive size there is nothing to create and the list is
// empty.
QStringList sizeCutTriggersSql(const QString& table, const QList<FieldDef>& fields) {
    const QStringList conditions = cutConditions(fields, QStringLiteral("NEW."));
    if (conditions.isEmpty())
        return {};
    QStringList sets;
    QStringList columns;
    for (const FieldDef& f : fields) {
        // The same filter as in cutConditions, so the SET list is filled whenever there are
        // conditions.
        if (f.type != FieldType::String || f.size <= 0)
            continue;
        const QString col = quoteIdentifier(f.name);
        // Every sized column is set even if only one is too long; substr leaves shorter texts and
        // NULL as they are.
        sets << QStringLiteral("%1 = substr(%1, 1, %2)").arg(col).arg(f.size);
        columns << col;
    }
    const QString body =
        QStringLiteral(" WHEN %1 BEGIN UPDATE %2 SET %3 WHERE rowid = NEW.rowid; END")
            .arg(conditions.join(QStringLiteral(" OR ")), quoteIdentifier(table),
                 sets.join(QStringLiteral(", ")));
    return {QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2")
                    .arg(triggerName(table, "CutIns"), quoteIdentifier(table)) +
                body,
            QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3")
                    .arg(triggerName(table, "CutUpd"), columns.join(QStringLiteral(", ")),
                         quoteIdentifier(table)) +
                body};
}

// The suffixes must match those in sizeCutTriggersSql. IF EXISTS lets this run on tables that
// never had the triggers.
QStringList dropSizeCutTriggersSql(const QString& table) {
    QStringList out;
    for (const char* suffix : {"CutIns", "CutUpd"})
        out << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(triggerName(table, suffix));
    return out;
}

// Rebuilds the definition from the declared type, compared without regard to case or outer blanks.
// A type that declaredType does not write ends up as Blob.
FieldDef fieldFromColumn(const QString& name, const QString& declared, const QString& dflt,
                         bool primaryKey, const QString& tableSql) {
    FieldDef f;
    f.name = name;
    const QString type = declared.trimmed().toUpper();
    static const QRegularExpression varchar(QStringLiteral(R"(^VARCHAR\((\d+)\)$)"));
    if (const auto m = varchar.match(type); m.hasMatch()) {
        f.type = FieldType::String;
        f.size = m.captured(1).toInt();
    } else if (type == u"INTEGER") {
        // The primary key flag alone tells AutoInc from Integer, since both are declared INTEGER.
        f.type = primaryKey ? FieldType::AutoInc : FieldType::Integer;
    } else if (type == u"SMALLINT") {
        f.type = FieldType::SmallInt;
    } else if (type == u"BOOLEAN") {
        f.type = FieldType::Boolean;
    } else if (type == u"TIMESTAMP") {
        f.type = FieldType::DateTime;
    } else if (type == u"TEXT") {
        f.type = FieldType::Memo;
    } else if (type == u"GRAPHIC BLOB") {
        f.type = FieldType::Graphic;
    } else {
        f.type = FieldType::Blob;
    }
    f.defaultValue = unquoteLiteral(dflt);
    // Booleans come back as words, whichever spelling was given: "t" is stored as 1 and read as
    // "True".
    if (f.type == FieldType::Boolean && !f.defaultValue.isEmpty())
        f.defaultValue = f.defaultValue == u"1" ? QStringLiteral("True") : QStringLiteral("False");
    // The pattern contains the column's name, so it is built on each call; escaping keeps special
    // characters in the name literal. For column Dauer, CHECK ("Dauer" >= 0) yields the minimum
    // "0".
    const QRegularExpression check(QStringLiteral(R"(CHECK \(%1 >= ([-0-9.]+)\))")
                                       .arg(QRegularExpression::escape(quoteIdentifier(name))));
    if (const auto m = check.match(tableSql); m.hasMatch())
        f.minimum = m.captured(1);
    return f;
}

} // namespace qvn::sqlite
