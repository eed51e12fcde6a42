#include "data/ContactSearchIndex.h"

namespace qvn::contactsearch {

namespace {

QString indexedText(const QString& row) {
    return journalsearch::indexedFields(
        row, {QStringLiteral("Arbeit"), QStringLiteral("Mobil"), QStringLiteral("Privat")},
        {QStringLiteral("Name"), QStringLiteral("Vorname")});
}

} // namespace

QString indexTable() {
    return QStringLiteral("KontakteSuche");
}

void ensure(DbConnection& db) {
    journalsearch::ensureTrigramIndex(db, indexTable(), QStringLiteral("Kontakte"), indexedText);
}

Match match(const QString& typed) {
    return journalsearch::trigramMatch(indexTable(), typed);
}

} // namespace qvn::contactsearch
