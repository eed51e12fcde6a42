/*
 * Trims a source's values to the contact table's field sizes and words the German notes about what
 * was left out.
 */
#include "phonebooks/search/SourceAnswer.h"

#include "data/Schema.h"

namespace qvn::sourcebounds {

int cutToFieldSizes(QMap<QString, QString>& values) {
    // the memory table is made from the contacts' fields: it has their sizes
    static const TableDef contacts = schema::kontakte();
    int cut = 0;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const FieldDef* field = contacts.field(it.key());
        // Keys without a field and fields without a positive size pass uncut; with a size of 30, a
        // value of 35 characters keeps its first 30 and counts once.
        if (field && field->size > 0 && it.value().size() > field->size) {
            it.value().truncate(field->size);
            ++cut;
        }
    }
    return cut;
}

QString cutValuesNote(int count) {
    return count == 1 ? QStringLiteral("1 zu langer Wert wurde gekürzt")
                      : QStringLiteral("%1 zu lange Werte wurden gekürzt").arg(count);
}

QString moreHitsNote(int taken) {
    return QStringLiteral("nur die ersten %1 Einträge wurden übernommen").arg(taken);
}

} // namespace qvn::sourcebounds
