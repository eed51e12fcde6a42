#include "phonebooks/OutsidePhonebooks.h"

#include "base/Error.h"
#include "base/Prompter.h"
#include "data/DbConnection.h"
#include "phonebooks/PhonebookHits.h"
#include "phonebooks/addressbook/AddressBookRun.h"
#include "phonebooks/addressbook/TDFOutlookChk.h"
#include "phonebooks/addressbook/THkOutlookAdapter.h"
#include "phonebooks/extdb/TDFDbsChk.h"
#include "phonebooks/ldap/LdapPhonebook.h"
#include "phonebooks/ldap/TDFLdapChk.h"

#include <QSqlRecord>

namespace qvn {

OutsidePhonebooks::OutsidePhonebooks(DbConnection& programData, DbConnection& journal,
                                     DbConnection& memory, ConnectionSecrets* secrets)
    : m_programData(programData)
    , m_journal(journal)
    , m_memory(memory)
    , m_secrets(secrets) {}

OutsidePhonebooks::~OutsidePhonebooks() {
    delete m_search;
    delete m_addressBookRun.data();
}

template <class Settings, class MakeSource>
QList<OutsideSource> OutsidePhonebooks::sourcesOf(const QString& table, MakeSource source) {
    QList<OutsideSource> sources;
    if (!m_programData.isOpen())
        return sources;
    QList<QSqlRecord> rows;
    QSqlQuery q = m_programData.select(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
    while (q.next())
        rows << q.record();
    for (const QSqlRecord& row : rows) {
        const QString name = row.value(QStringLiteral("ConnectionName")).toString();
        try {
            const Settings settings = Settings::fromRecord(row, m_secrets);
            if (settings.active)
                sources << source(settings);
        } catch (const std::exception& e) {
            SourceAnswer failed;
            failed.failure = QString::fromUtf8(e.what());
            sources << OutsideSource{name, 0, [failed](SearchAbort&) { return failed; }, {}, {}};
        }
    }
    return sources;
}

OutsideSource OutsidePhonebooks::ldapSource(const LdapSettings& s, const QString& text,
                                            const CheckLog& log) {
    OutsideSource source;
    source.name = s.connectionName;
    source.deadlineMs = qMax(1, s.timeoutSeconds) * 1000;
    source.run = [s, text, log](SearchAbort& abort) {
        return LdapPhonebook::searchOnce(s, text, abort, log);
    };
    source.take = [this, s, log](const SourceAnswer& answer) {
        PhonebookHits hits(m_memory);
        LdapPhonebook::appendTo(hits, s, answer, log);
    };
    return source;
}

OutsideSource OutsidePhonebooks::dbsSource(const DbsSettings& s, const QString& text,
                                           const CheckLog& log) {
    // the log-in the user enters is used for the next attempt
    const auto settings = std::make_shared<DbsSettings>(s);
    OutsideSource source;
    source.name = s.connectionName;
    source.deadlineMs = DbsPhonebook::OpenTimeoutMs + DbsPhonebook::QueryTimeoutMs;
    source.run = [settings, text, log](SearchAbort& abort) {
        return DbsPhonebook::searchOnce(*settings, text, abort, log);
    };
    source.take = [this, s](const SourceAnswer& answer) {
        PhonebookHits hits(m_memory);
        DbsPhonebook::appendTo(hits, s, answer);
    };
    if (m_askLogIn)
        source.askLogInAgain = [settings, ask = m_askLogIn] {
            const std::optional<DbsLogIn> answer = ask();
            if (!answer)
                return QStringLiteral("Anmeldung verworfen!");
            settings->username = answer->user;
            settings->password = answer->password;
            return QString();
        };
    return source;
}

QList<OutsideSource> OutsidePhonebooks::SearchLdapPhonebooks(const QString& text) {
    if (const TDFLdapChk* check = TDFLdapChk::shown())
        return {ldapSource(check->currentSettings(), text, check->log())};
    return sourcesOf<LdapSettings>(QStringLiteral("QVNLdap"),
                                   [&](const LdapSettings& s) { return ldapSource(s, text, {}); });
}

QList<OutsideSource> OutsidePhonebooks::SearchDbsPhonebooks(const QString& text) {
    if (const TDFDbsChk* check = TDFDbsChk::shown())
        return {dbsSource(check->currentSettings(), text, check->log())};
    return sourcesOf<DbsSettings>(QStringLiteral("QVNDbs"),
                                  [&](const DbsSettings& s) { return dbsSource(s, text, {}); });
}

void OutsidePhonebooks::SearchOutsidePhonebooks(const QString& text, PhonebookSearchReport report) {
    stopOutsideSearch();
    m_search = new OutsideSearch(SearchLdapPhonebooks(text) + SearchDbsPhonebooks(text),
                                 std::move(report));
    m_search->start();
}

void OutsidePhonebooks::stopOutsideSearch() {
    if (!m_search)
        return;
    // it may be the caller: freed once its call has returned
    m_search->cancel();
    m_search->deleteLater();
    m_search = nullptr;
}

QList<OutlookProfile> OutsidePhonebooks::outlookProfiles(const QString& name) {
    QList<OutlookProfile> profiles;
    if (!m_programData.isOpen())
        return profiles;
    // The default `name` is a null text, for which the first condition lets every row through; a
    // given name keeps only its own rows.
    QSqlQuery q = m_programData.select(
        QStringLiteral("SELECT * FROM QVNOutlook WHERE :Name IS NULL OR ConnectionName = :Name "
                       "ORDER BY ID"),
        {{QStringLiteral("Name"), name}});
    while (q.next())
        profiles << OutlookProfile::fromRecord(q.record(), m_secrets);
    return profiles;
}

void OutsidePhonebooks::ImportOutlookProfiles(ImportDone done, ImportProgress progress) {
    if (m_addressBookRun && !m_addressBookRun->isOver()) {
        m_addressBookRun->whenDone(std::move(done));
        if (progress)
            m_addressBookRun->whenProgressed(std::move(progress));
        return;
    }
    if (TDFOutlookChk* check = TDFOutlookChk::shown()) {
        check->importCurrentProfile(std::move(done), std::move(progress));
        return;
    }
    m_addressBookRun = new AddressBookRun(m_journal, outlookProfiles());
    m_addressBookRun->whenDone(std::move(done));
    if (progress)
        m_addressBookRun->whenProgressed(std::move(progress));
    m_addressBookRun->start();
}

void OutsidePhonebooks::OpenContactInOutlook(const QString& entryId) {
    const QString origin =
        m_journal
            .scalar(QStringLiteral("SELECT Datenursprung FROM Kontakte WHERE UID = :UID"),
                    {{QStringLiteral("UID"), entryId}})
            .toString();
    // An unknown contact or one without an origin must not reach outlookProfiles(), where a null
    // name means all profiles and the first of them would be taken.
    const QList<OutlookProfile> profiles =
        origin.isEmpty() ? QList<OutlookProfile>() : outlookProfiles(origin);
    if (profiles.isEmpty()) {
        error(QStringLiteral("Kontakt kann nicht geöffnet werden: sein Adressbuch-Profil ist "
                             "nicht mehr vorhanden."));
        return;
    }
    THkOutlookAdapter adapter;
    // Connected before the contact is opened, so that errors reported on the way are shown.
    QObject::connect(&adapter, &THkOutlookAdapter::OnError,
                     [](const QString& text) { error(text); });
    // If several profiles share the name, the one with the lowest ID is used; whether it is active
    // plays no part here.
    adapter.DefaultFolder = profiles.first().defaultFolder ? 1 : 0;
    adapter.FolderID = profiles.first().folderId;
    adapter.OpenContactInOutlook(entryId);
}

} // namespace qvn
