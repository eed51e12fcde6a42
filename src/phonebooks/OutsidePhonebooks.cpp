#include "phonebooks/OutsidePhonebooks.h"

#include "base/Error.h"
#include "base/Prompter.h"
#include "data/DbConnection.h"
#include "phonebooks/PhonebookHits.h"
#include "phonebooks/addressbook/AddressBookRun.h"
#include "phonebooks/addressbook/THkOutlookAdapter.h"
#include "phonebooks/ldap/LdapPhonebook.h"

#include <QSqlRecord>

namespace qvn {

OutsidePhonebooks::OutsidePhonebooks(DbConnection& programData, DbConnection& journal,
                                     DbConnection& memory, ConnectionSecrets* secrets)
    : m_programData(programData)
    , m_journal(journal)
    , m_memory(memory)
    , m_secrets(secrets) {}

OutsidePhonebooks::~OutsidePhonebooks() {
    delete m_addressBookRun.data();
}

template <class Settings, class Run>
PhonebookSourceFailures OutsidePhonebooks::searchEach(const QString& table, Run run) {
    PhonebookSourceFailures failures;
    if (!m_programData.isOpen())
        return failures;
    QList<QSqlRecord> rows;
    QSqlQuery q = m_programData.select(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
    while (q.next())
        rows << q.record();
    for (const QSqlRecord& row : rows) {
        const QString name = row.value(QStringLiteral("ConnectionName")).toString();
        try {
            const Settings settings = Settings::fromRecord(row, m_secrets);
            if (!settings.active)
                continue;
            if (const QString why = run(settings); !why.isNull())
                failures.append({name, why});
        } catch (const std::exception& e) {
            failures.append({name, QString::fromUtf8(e.what())});
        }
    }
    return failures;
}

PhonebookSourceFailures OutsidePhonebooks::SearchLdapPhonebooks(const QString& text) {
    PhonebookHits hits(m_memory);
    return searchEach<LdapSettings>(QStringLiteral("QVNLdap"), [&](const LdapSettings& s) {
        LdapPhonebook ldap(hits);
        if (ldap.Connect(s) != 0)
            return ldap.lastError();
        ldap.Search(s, text);
        ldap.Disconnect();
        return QString();
    });
}

PhonebookSourceFailures OutsidePhonebooks::SearchDbsPhonebooks(const QString& text) {
    PhonebookHits hits(m_memory);
    return searchEach<DbsSettings>(QStringLiteral("QVNDbs"), [&](const DbsSettings& s) {
        DbsPhonebook dbs(hits, {}, m_askLogIn);
        if (dbs.Connect(s) != 0)
            return dbs.lastError();
        dbs.Search(s, text);
        dbs.Disconnect();
        return QString();
    });
}

QList<OutlookProfile> OutsidePhonebooks::outlookProfiles(const QString& name) {
    QList<OutlookProfile> profiles;
    if (!m_programData.isOpen())
        return profiles;
    QSqlQuery q = m_programData.select(
        QStringLiteral("SELECT * FROM QVNOutlook WHERE :Name IS NULL OR ConnectionName = :Name "
                       "ORDER BY ID"),
        {{QStringLiteral("Name"), name}});
    while (q.next())
        profiles << OutlookProfile::fromRecord(q.record(), m_secrets);
    return profiles;
}

void OutsidePhonebooks::ImportOutlookProfiles(ImportDone done) {
    if (m_addressBookRun && !m_addressBookRun->isOver()) {
        m_addressBookRun->whenDone(std::move(done));
        return;
    }
    m_addressBookRun = new AddressBookRun(m_journal, outlookProfiles());
    m_addressBookRun->whenDone(std::move(done));
    m_addressBookRun->start();
}

void OutsidePhonebooks::OpenContactInOutlook(const QString& entryId) {
    const QString origin =
        m_journal
            .scalar(QStringLiteral("SELECT Datenursprung FROM Kontakte WHERE UID = :UID"),
                    {{QStringLiteral("UID"), entryId}})
            .toString();
    const QList<OutlookProfile> profiles =
        origin.isEmpty() ? QList<OutlookProfile>() : outlookProfiles(origin);
    if (profiles.isEmpty()) {
        error(QStringLiteral("Kontakt kann nicht geöffnet werden: sein Adressbuch-Profil ist "
                             "nicht mehr vorhanden."));
        return;
    }
    THkOutlookAdapter adapter;
    QObject::connect(&adapter, &THkOutlookAdapter::OnError,
                     [](const QString& text) { error(text); });
    adapter.DefaultFolder = profiles.first().defaultFolder ? 1 : 0;
    adapter.FolderID = profiles.first().folderId;
    adapter.OpenContactInOutlook(entryId);
}

} // namespace qvn
