/*
 * Pairs source attributes with target fields by their position in two lists. The lists are cut
 * from memo texts, and a lookup finds the attribute's index and takes the field at the same index.
 */
#include "phonebooks/FieldMapping.h"

#include <QRegularExpression>

namespace qvn {

FieldMapping::FieldMapping(QStringList attributes, QStringList fields)
    : m_attributes(std::move(attributes))
    , m_fields(std::move(fields)) {}

QStringList FieldMapping::lines(const QString& text) {
    QStringList result;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) {
        // Dropped lines do not count as positions: "a", an empty line and "b" give a at 0 and b at
        // 1.
        if (!line.trimmed().isEmpty())
            result << line.trimmed();
    }
    return result;
}

FieldMapping FieldMapping::fromTexts(const QString& attributes, const QString& fields) {
    return FieldMapping(lines(attributes), lines(fields));
}

qsizetype FieldMapping::indexOfName(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString FieldMapping::fieldFor(const QString& attribute) const {
    const qsizetype i = indexOfName(m_attributes, attribute);
    // The lists may differ in length: with three attributes and two fields the third attribute
    // yields an empty text.
    return i >= 0 && i < m_fields.size() ? m_fields.at(i) : QString();
}

} // namespace qvn
