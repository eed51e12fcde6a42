#include "data/JournalSearchIndex.h"

#include "data/DbConnection.h"

#include <QStringList>

namespace qvn::journalsearch {

namespace {

const QString Table = QStringLiteral("CallLogSuche");
const QString InsertTrigger = QStringLiteral("CallLogSuche_Neu");
const QString DeleteTrigger = QStringLiteral("CallLogSuche_Weg");
const QString UpdateTrigger = QStringLiteral("CallLogSuche_Geaendert");

// Upper case maps "ß" to "SS" and "ı" to "I", so the list's condition finds "Strasse" in
// "Straße"; the index's case folding keeps them apart. Both the indexed name and the typed
// text are therefore written with "ss" and "i".
QString foldedLikeUpperCase(QString text) {
    return text.replace(u'ß', QLatin1String("ss"))
        .replace(QChar(0x1E9E), QLatin1String("SS"))
        .replace(QChar(0x0131), u'i');
}

// The indexed text of a row (`row` is NEW, OLD or the table): both numbers and the name, each on
// a line of its own so no trigram spans two fields.
QString indexedText(const QString& row) {
    return QStringLiteral("coalesce(%1.CallerID, '') || char(10) || coalesce(%1.CalledID, '') || "
                          "char(10) || replace(replace(replace(coalesce(%1.Name, ''), 'ß', 'ss'), "
                          "'ẞ', 'SS'), 'ı', 'i')")
        .arg(row);
}

bool complete(DbConnection& db) {
    const QVariant present =
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN "
                                 "(:Tabelle, :Neu, :Weg, :Geaendert)"),
                  {{QStringLiteral("Tabelle"), Table},
                   {QStringLiteral("Neu"), InsertTrigger},
                   {QStringLiteral("Weg"), DeleteTrigger},
                   {QStringLiteral("Geaendert"), UpdateTrigger}});
    return present.toInt() == 4;
}

} // namespace

QString tableName() {
    return Table;
}

void ensure(DbConnection& db) {
    if (complete(db))
        return;
    const QString newText = indexedText(QStringLiteral("NEW"));
    const QStringList statements{
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(InsertTrigger),
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(DeleteTrigger),
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(UpdateTrigger),
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(Table),
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Text, tokenize = 'trigram')").arg(Table),
        QStringLiteral("INSERT INTO %1 (rowid, Text) SELECT rowid, %2 FROM CallLog")
            .arg(Table, indexedText(QStringLiteral("CallLog"))),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON CallLog BEGIN "
                       "INSERT INTO %2 (rowid, Text) VALUES (NEW.rowid, %3); END")
            .arg(InsertTrigger, Table, newText),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON CallLog BEGIN "
                       "DELETE FROM %2 WHERE rowid = OLD.rowid; END")
            .arg(DeleteTrigger, Table),
        // most updates (duration, connect time) leave the indexed text alone
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON CallLog "
                       "WHEN OLD.rowid IS NOT NEW.rowid OR %2 IS NOT %3 BEGIN "
                       "DELETE FROM %4 WHERE rowid = OLD.rowid; "
                       "INSERT INTO %4 (rowid, Text) VALUES (NEW.rowid, %3); END")
            .arg(UpdateTrigger, indexedText(QStringLiteral("OLD")), newText, Table),
    };
    DbTransaction tx(db);
    // one statement at a time: the trigger bodies hold semicolons of their own
    for (const QString& sql : statements)
        db.exec(sql);
    tx.commit();
}

QString matchExpression(const QString& typed) {
    if (typed.toUcs4().size() < 3 || typed.contains(u'%') || typed.contains(u'_'))
        return {};
    // one phrase: the trigrams of the text in a row, in any letter case
    return u'"' + foldedLikeUpperCase(typed).replace(u'"', QLatin1String("\"\"")) + u'"';
}

} // namespace qvn::journalsearch
