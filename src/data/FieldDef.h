#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace qvn {

// Column types the program's tables use.
enum class FieldType { String, SmallInt, Integer, Boolean, AutoInc, DateTime, Memo, Blob, Graphic };

// One column of a table: name, type, size (strings only), default and minimum as texts
// (empty = none).
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    QString defaultValue;
    QString minimum;

    bool operator==(const FieldDef&) const = default;
};

struct IndexPart {
    QString field;
    bool descending = false;
    bool operator==(const IndexPart&) const = default;
};

// A named index. The primary index is the one named "Primary"; a table whose primary index is
// the engine's record number simply has none.
struct IndexDef {
    QString name;
    QList<IndexPart> parts;
    bool unique = false;
};

inline const QString PrimaryIndexName = QStringLiteral("Primary");

// What a table is created with: ordered fields, indexes and the rows a new table receives.
struct TableDef {
    QString name;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    QList<QVariantList> seedRows; // values in field order; auto-increment fields skipped

    const FieldDef* field(const QString& fieldName) const;
};

} // namespace qvn
