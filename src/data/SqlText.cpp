/*
 * Small text tools for building and taking apart SQL, all of them pure functions on strings.
 * Splitting leaves the decision where a statement ends to SQLite's own sqlite3_complete, while the
 * parameter search steps through the text with the local scanner for quotes and comments. The
 * remaining functions quote names and literals or prepare search texts.
 */
#include "data/SqlText.h"

#include <sqlite3.h>

namespace qvn {

namespace {

// Index just past the literal, quoted name or comment starting at `i`, or `i` when none starts
// there.
qsizetype skipQuotedOrComment(const QString& s, qsizetype i) {
    const QChar c = s.at(i);
    if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
        const QChar close = c == u'[' ? QChar(u']') : c;
        // A doubled quote needs no special case: in 'it''s' the first call ends after the second
        // quote, and the next call takes 's' as a literal of its own. An unclosed literal or
        // comment runs to the end of the text.
        const qsizetype end = s.indexOf(close, i + 1);
        return end < 0 ? s.size() : end + 1;
    }
    if (c == u'-' && i + 1 < s.size() && s.at(i + 1) == u'-') {
        const qsizetype end = s.indexOf(u'\n', i);
        return end < 0 ? s.size() : end + 1;
    }
    if (c == u'/' && i + 1 < s.size() && s.at(i + 1) == u'*') {
        const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    return i;
}

// True when something other than blanks, semicolons and comments is present. A quoted piece counts
// as content, so only "-" and "/" are tried as comment starts.
bool hasTokens(const QString& piece) {
    qsizetype i = 0;
    while (i < piece.size()) {
        if (piece.at(i).isSpace() || piece.at(i) == u';') {
            ++i;
            continue;
        }
        const QChar c = piece.at(i);
        const bool comment = (c == u'-' || c == u'/') && skipQuotedOrComment(piece, i) != i;
        if (!comment)
            return true;
        i = skipQuotedOrComment(piece, i);
    }
    return false;
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

QStringList splitStatements(const QString& text) {
    QStringList statements;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u';')
            continue;
        const QString candidate = text.mid(start, i - start + 1);
        // Not complete means that this semicolon lies in a literal, a comment or a trigger body.
        // The start stays put and the piece grows to the next semicolon: a trigger's BEGIN ...;
        // END; is tested at both and passes at the second.
        if (!sqlite3_complete(candidate.toUtf8().constData()))
            continue;
        if (hasTokens(candidate))
            statements << candidate.trimmed();
        start = i + 1;
    }
    // The last statement may lack its semicolon.
    const QString rest = text.mid(start);
    if (hasTokens(rest))
        statements << rest.trimmed();
    return statements;
}

QStringList parameterNames(const QString& statement) {
    QStringList names;
    qsizetype i = 0;
    while (i < statement.size()) {
        const qsizetype skipped = skipQuotedOrComment(statement, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        // The colon must be followed by a name character and not preceded by another colon, so
        // "::x" yields no name.
        const bool startsName = statement.at(i) == u':' && i + 1 < statement.size() &&
                                isNameChar(statement.at(i + 1)) &&
                                (i == 0 || statement.at(i - 1) != u':');
        if (!startsName) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < statement.size() && isNameChar(statement.at(end)))
            ++end;
        const QString name = statement.mid(i + 1, end - i - 1);
        if (!names.contains(name))
            names << name;
        i = end;
    }
    return names;
}

QString quoteIdentifier(const QString& name) {
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString quoteText(const QString& text) {
    QString inner = text;
    inner.replace(u'\'', QStringLiteral("''"));
    return u'\'' + inner + u'\'';
}

// Raises the last UTF-16 unit by one: "034" gives "035", so the range from "034" up to but
// excluding "035" holds the prefix's texts. Units of 0xFFFF cannot be raised and are dropped
// first.
QString prefixUpperBound(const QString& prefix) {
    QString bound = prefix;
    while (!bound.isEmpty() && bound.back().unicode() == 0xFFFF)
        bound.chop(1);
    if (bound.isEmpty())
        return {};
    bound.back() = QChar(char16_t(bound.back().unicode() + 1));
    return bound;
}

QString reversed(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        out.append(text.at(i));
    return out;
}

// The backslash must be doubled first; later it would also double the ones put before "%" and "_".
// The text 5%_a becomes 5\%\_a.
QString likeLiteral(const QString& text) {
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'%', QStringLiteral("\\%"));
    out.replace(u'_', QStringLiteral("\\_"));
    return out;
}

} // namespace qvn
