#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// Splits a text of several statements separated by ";" into single statements (the engine's
// driver runs one at a time). Semicolons inside literals, comments and trigger bodies do not
// split; pieces that hold only blanks or comments are dropped.
QStringList splitStatements(const QString& text);

// The named parameters (":Name", without the colon) a statement uses, each once, in order of
// first use. Literals, quoted names and comments are skipped.
QStringList parameterNames(const QString& statement);

// A name in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString& name);
// A text literal in single quotes, inner quotes doubled.
QString quoteText(const QString& text);

// The smallest text greater than every text that starts with `prefix`; with `prefix` itself it
// bounds a range that an index can answer, unlike LIKE 'prefix%'. Empty when there is no
// such bound (empty prefix).
QString prefixUpperBound(const QString& prefix);

// `text` for a LIKE pattern with ESCAPE '\': "%", "_" and the backslash stand for themselves.
QString likeLiteral(const QString& text);

// The characters of `text` in reverse order.
QString reversed(const QString& text);

} // namespace qvn
