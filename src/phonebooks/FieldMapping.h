#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// The two parallel lists of a phonebook connection: line i of `Attributes` names a source
// attribute or column, line i of `AssignedFields` the field that receives its value.
class FieldMapping {
public:
    FieldMapping() = default;
    FieldMapping(QStringList attributes, QStringList fields);
    // From the two memo texts, one name per line (empty lines dropped).
    static FieldMapping fromTexts(const QString& attributes, const QString& fields);
    static QStringList lines(const QString& text);
    // The position of `name` in `names`, compared without regard to case; -1 when missing.
    static qsizetype indexOfName(const QStringList& names, const QString& name);

    const QStringList& attributes() const { return m_attributes; }
    const QStringList& fields() const { return m_fields; }
    // The field paired with `attribute` (names compared without regard to case, as LDAP
    // attribute types and unquoted SQL column names are), or an empty text when the attribute
    // is not listed or its position has no field line.
    QString fieldFor(const QString& attribute) const;

private:
    QStringList m_attributes;
    QStringList m_fields;
};

} // namespace qvn
