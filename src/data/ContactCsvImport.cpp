/*
 * Turns semicolon-separated text into stored contacts. readFile decodes the bytes and hands them
 * to parse, whose table keeps the starting line of each row so that later errors can name it.
 * defaultMapping proposes a field per column, and importRows applies such a mapping by position,
 * checks each value and saves row by row inside one transaction. Errors are thrown before the
 * commit, which comes only after the last row.
 */
#include "data/ContactCsvImport.h"

#include "base/Error.h"
#include "base/NameText.h"
#include "data/ContactRules.h"
#include "data/ContactStore.h"
#include "data/DbConnection.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>

namespace qvn::contactimport {

namespace {

QString lineError(int line, const QString& what) {
    // The message goes in last, so a "%1" inside a quoted file value is not taken for a
    // placeholder.
    return QStringLiteral("Import abgebrochen in Zeile %1: %2 Es wurde nichts importiert.")
        .arg(line)
        .arg(what);
}

// The first format that fits the whole text wins: "31.12.2024 13:45" fails the first and matches
// the second. The result is invalid if none fits, which the caller must check.
QDateTime germanDateTime(const QString& text) {
    for (const char* format : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy",
                               "d.M.yyyy HH:mm:ss", "d.M.yyyy HH:mm", "d.M.yyyy"}) {
        const QDateTime t = QDateTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return {};
}

// A contact with the same name, first name and numbers (as their keys) is stored already.
bool isStored(DbConnection& db, QSqlRecord contact) {
    // The rule writes the number keys into the record, hence the copy by value. A row it rejects
    // counts as not stored, so importRows passes it to save and counts it as skipped.
    if (!applyContactSaveRule(contact))
        return false;
    QVariantMap values;
    QStringList same;
    for (const char* name : {"Name", "Vorname", "ArbeitK", "MobilK", "PrivatK"}) {
        const QString field = QLatin1String(name);
        values.insert(field, contact.value(field));
        // IS also matches NULL with NULL; with "=" a contact lacking one of the numbers would
        // never be found again.
        same << QStringLiteral("%1 IS :%1").arg(field);
    }
    return db
        .scalar(QStringLiteral("SELECT 1 FROM Kontakte WHERE %1 LIMIT 1")
                    .arg(same.join(QStringLiteral(" AND "))),
                values)
        .isValid();
}

} // namespace

CsvTable parse(const QString& text) {
    CsvTable table;
    QStringList record;
    QString value;
    bool quoted = false;
    bool valueStarted = false;
    int line = 1;
    int recordLine = 1;
    int quoteLine = 0;
    const auto endRecord = [&] {
        record << value;
        value.clear();
        valueStarted = false;
        // A line of ";;" holds three values and is not blank, so it stays as a row.
        const bool blank = record.size() == 1 && record.first().trimmed().isEmpty();
        if (!blank) {
            if (table.header.isEmpty()) {
                table.header = record;
            } else {
                table.rows << record;
                table.lines << recordLine;
            }
        }
        record.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Looks one character ahead: "" inside quotes yields one quote character and skips the
            // second, while a single one closes the value.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                value += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                if (c == u'\n')
                    ++line;
                value += c;
            }
            continue;
        }
        // A quote opens quoting only at the start of a value; in 5"x it is an ordinary character.
        if (c == u'"' && !valueStarted) {
            quoted = true;
            valueStarted = true;
            quoteLine = line;
        } else if (c == u';') {
            record << value;
            value.clear();
            valueStarted = false;
        } else if (c == u'\r') {
            continue;
        } else if (c == u'\n') {
            endRecord();
            ++line;
            recordLine = line;
        } else {
            value += c;
            valueStarted = true;
        }
    }
    if (quoted)
        throw Error(lineError(quoteLine, QStringLiteral("Ein Anführungszeichen wird nicht "
                                                        "geschlossen.")));
    // Ends a last line that has no line break, including one ending in ";", whose final value is
    // empty.
    if (!value.isEmpty() || !record.isEmpty())
        endRecord();
    if (table.header.isEmpty())
        throw Error(QStringLiteral("Die Datei enthält keine Kopfzeile mit Feldnamen."));
    return table;
}

CsvTable readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(path));
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QStringDecoder(QStringDecoder::Latin1).decode(bytes);
    // A mark left here would become part of the first column's name, and defaultMapping would not
    // recognise it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return parse(text);
}

QStringList importableFields() {
    return {QStringLiteral("Anrede"),   QStringLiteral("Titel"),    QStringLiteral("Name"),
            QStringLiteral("Vorname"),  QStringLiteral("Firma"),    QStringLiteral("Arbeit"),
            QStringLiteral("Mobil"),    QStringLiteral("Privat"),   QStringLiteral("Bemerkung"),
            QStringLiteral("Erstellt"), QStringLiteral("Editiert"), QStringLiteral("Datenursprung"),
            QStringLiteral("UID")};
}

// Gives exactly one entry per column, since importRows pairs mapping and values by index. " mobil
// " becomes "Mobil".
QStringList defaultMapping(const QStringList& header) {
    QStringList mapping;
    for (const QString& column : header) {
        QString field;
        for (const QString& f : importableFields())
            if (f.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
                field = f;
        mapping << field;
    }
    return mapping;
}

Result importRows(DbConnection& db, const CsvTable& table, const QStringList& mapping,
                  const std::function<void(int, int)>& progress) {
    ContactStore store(db);
    const QSqlRecord blank = store.blank();
    Result result;
    DbTransaction tx(db);
    for (int r = 0; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows.at(r);
        const int line = table.lines.at(r);
        QSqlRecord contact = blank;
        // A short row leaves its remaining fields as in the blank record; surplus values are
        // ignored.
        for (int c = 0; c < mapping.size() && c < row.size(); ++c) {
            const QString& field = mapping.at(c);
            const QString value = row.at(c).trimmed();
            if (field.isEmpty() || value.isEmpty())
                continue;
            if (field == u"Erstellt" || field == u"Editiert") {
                const QDateTime t = germanDateTime(value);
                if (!t.isValid())
                    throw Error(lineError(line, QStringLiteral("\"%1\" ist kein Datum für %2 "
                                                               "(TT.MM.JJJJ).")
                                                    .arg(value, field)));
                contact.setValue(field, t);
                continue;
            }
            // a one-line text field shows no invisible characters; a remark keeps its lines
            const int size = ContactStore::textSize(field);
            // Cleaned before measuring, so the limit applies to the text that is stored.
            const QString text = size > 0 ? cleanName(value) : value;
            if (size > 0 && text.size() > size)
                throw Error(lineError(
                    line, QStringLiteral("%1 ist länger als %2 Zeichen.").arg(field).arg(size)));
            contact.setValue(field, text);
        }
        // Looks on the same connection, so rows saved earlier in this run count as duplicates too.
        if (isStored(db, contact))
            ++result.duplicates;
        else if (store.save(contact) > 0)
            ++result.imported;
        else
            ++result.skipped;
        // With 1200 rows it reports 1, 501, 1001 and 1200, all before the commit.
        if (progress && (r % 500 == 0 || r + 1 == table.rows.size()))
            progress(r + 1, int(table.rows.size()));
    }
    tx.commit();
    return result;
}

} // namespace qvn::contactimport
