/*
 * Cleans a name in one pass over its UTF-16 units; the result is never longer than the input.
 */
#include "data/JournalName.h"

namespace qvn {

QString journalName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            out += c;
            out += name.at(++i);
        } else if (c.isSurrogate()) {
            out += QChar::ReplacementCharacter;
        } else if (c.isNull()) {
            // Tested before the controls, as NUL is one and would become a blank.
            continue;
        } else if (c.category() == QChar::Other_Control) {
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace qvn
