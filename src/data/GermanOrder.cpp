#include "data/GermanOrder.h"

namespace qvn {

namespace {
// Each letter outside ASCII that names sort with, and the ASCII letters it sorts as; NOCASE
// folds the ASCII letters' case afterwards. SQLite's parser takes about 30 nested calls in one
// expression, and the list's queries nest a few more levels around it: the list holds the
// German letters and the commonest others.
constexpr struct {
    const char16_t* letter;
    const char* sortsAs;
} Folds[] = {
    {u"ä", "a"},  {u"Ä", "a"}, {u"ö", "o"}, {u"Ö", "o"}, {u"ü", "u"}, {u"Ü", "u"},
    {u"ß", "ss"}, {u"é", "e"}, {u"É", "e"}, {u"è", "e"}, {u"ê", "e"}, {u"á", "a"},
    {u"à", "a"},  {u"ç", "c"}, {u"ñ", "n"}, {u"ó", "o"}, {u"ş", "s"}, {u"š", "s"},
};
} // namespace

QString germanFoldSql(const QString& column) {
    QString sql = column;
    for (const auto& fold : Folds)
        sql = QStringLiteral("replace(%1, '%2', '%3')")
                  .arg(sql, QString::fromUtf16(fold.letter), QLatin1String(fold.sortsAs));
    return sql;
}

QString germanOrderSql(const QString& column) {
    return germanFoldSql(column) + QStringLiteral(" COLLATE NOCASE");
}

} // namespace qvn
