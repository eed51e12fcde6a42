/*
 * Finds a column by name, ignoring case; the pointer aims into `fields`.
 */
#include "data/FieldDef.h"

namespace qvn {

const FieldDef* TableDef::field(const QString& fieldName) const {
    for (const FieldDef& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

} // namespace qvn
