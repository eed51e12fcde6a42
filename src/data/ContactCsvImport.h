#pragma once

#include <QList>
#include <QStringList>
#include <functional>

namespace qvn {

class DbConnection;

// The import of contacts from semicolon-separated text: a header row, then one contact per
// line; values may be quoted with '"' ('""' inside). Dates are written the German way
// (31.12.2024, optionally with 13:45 or 13:45:10).
namespace contactimport {

struct CsvTable {
    QStringList header;
    QList<QStringList> rows;
    QList<int> lines; // the file's line number of each row
};

// Reads the text; an unterminated quote is an error naming its line.
CsvTable parse(const QString& text);
// Reads a file, as UTF-8 or else as Windows-1252.
CsvTable readFile(const QString& path);

// The fields of Kontakte a column can be imported into.
QStringList importableFields();
// For each column, the field of the same name (letter case aside), else empty (not imported).
QStringList defaultMapping(const QStringList& header);

struct Result {
    int imported = 0;
    int skipped = 0; // rows without a name or without a number (the save rule drops them)
    // rows of a contact already stored (same name, first name and numbers), earlier in the
    // file included
    int duplicates = 0;
};

// Imports every row with `mapping` (a field per column, empty: not imported) in one
// transaction: a value that does not fit (too long, no date) stops the import with an error
// naming the line and the field, and nothing is imported. `progress(done, total)` after rows.
Result importRows(DbConnection& db, const CsvTable& table, const QStringList& mapping,
                  const std::function<void(int, int)>& progress = {});

} // namespace contactimport

} // namespace qvn
