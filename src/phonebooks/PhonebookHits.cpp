#include "phonebooks/PhonebookHits.h"

#include "base/NameText.h"
#include "data/DbConnection.h"

namespace qvn {

namespace {
// `Source` holds at most 20 characters, as the search's own rows do.
constexpr int SourceSize = 20;
} // namespace

PhonebookHits::PhonebookHits(DbConnection& memory)
    : m_memory(memory) {}

const QStringList& PhonebookHits::fieldNames() {
    static const QStringList names{QStringLiteral("Anrede"), QStringLiteral("Titel"),
                                   QStringLiteral("Name"),   QStringLiteral("Vorname"),
                                   QStringLiteral("Arbeit"), QStringLiteral("Mobil"),
                                   QStringLiteral("Privat")};
    return names;
}

bool PhonebookHits::exists() const {
    // The connection is tested first, so a closed one is never queried.
    return m_memory.isOpen() &&
           m_memory.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                          "AND name = 'Phonebook'"))
                   .toInt() > 0;
}

bool PhonebookHits::append(const QString& source, const QMap<QString, QString>& values) {
    if (!exists())
        return false;
    QStringList columns{QStringLiteral("Source")};
    QStringList placeholders{QStringLiteral(":Source")};
    QVariantMap params{{QStringLiteral("Source"), source.left(SourceSize)}};
    // Only the table's own field names reach the statement, each once, with its value bound.
    for (const QString& field : fieldNames()) {
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            if (it.key().compare(field, Qt::CaseInsensitive) != 0)
                continue;
            columns << field;
            placeholders << u':' + field;
            params.insert(field, cleanName(it.value()));
            break;
        }
    }
    m_memory.exec(
        QStringLiteral("INSERT INTO Phonebook (%1) VALUES (%2)")
            .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
        params);
    return true;
}

// The statement runs as it stands, without bound values and without the table check that append()
// makes.
int PhonebookHits::runPostProcessing(const QString& sql) {
    return m_memory.exec(sql);
}

} // namespace qvn
