/*
 * Rebuilds a name one Unicode code point at a time: cleanName() joins surrogate pairs, and
 * appendCleaned() keeps, blanks or drops each code point by its Unicode category.
 */
#include "base/NameText.h"

namespace qvn {

namespace {

void appendCleaned(QString& out, char32_t codePoint) {
    switch (QChar::category(codePoint)) {
    case QChar::Other_Format:
        return;
    case QChar::Other_Control:
        if (codePoint != 0)
            out += u' ';
        return;
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        out += u' ';
        return;
    default:
        out += QStringView(QChar::fromUcs4(codePoint));
    }
}

} // namespace

QString cleanName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Some format characters lie above U+FFFF, such as U+E0001; their halves alone have the
        // category surrogate, so a pair is joined before it is classified.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            appendCleaned(out, QChar::surrogateToUcs4(c, name.at(i + 1)));
            ++i;
        } else if (c.isSurrogate()) {
            out += QChar::ReplacementCharacter;
        } else {
            appendCleaned(out, c.unicode());
        }
    }
    return out;
}

} // namespace qvn
