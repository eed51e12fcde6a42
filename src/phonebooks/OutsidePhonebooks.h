#pragma once

#include "data/PhonebookConnectors.h"
#include "phonebooks/addressbook/OutlookProfile.h"
#include "phonebooks/extdb/DbsPhonebook.h"
#include "phonebooks/ldap/LdapSettings.h"
#include "phonebooks/search/OutsideSearch.h"

#include <QPointer>

namespace qvn {

class AddressBookRun;
class CheckLog;
class ConnectionSecrets;
class DbConnection;

// The phonebook connectors as the contacts window and the phonebook search reach them: the
// active rows of QVNLdap and QVNDbs are searched at once, each on a worker thread of its own,
// the active address-book profiles of QVNOutlook imported into Kontakte. A failing connection
// is reported with its reason and the others go on.
class OutsidePhonebooks : public PhonebookConnectors {
public:
    // `programData` holds the connection tables, `journal` the contacts, `memory` is a
    // connection to the shared in-memory database. `secrets` may be nullptr (no passwords).
    OutsidePhonebooks(DbConnection& programData, DbConnection& journal, DbConnection& memory,
                      ConnectionSecrets* secrets);
    // Stops a search and an import still waiting for a server; their callers are not called.
    ~OutsidePhonebooks() override;

    // Asked on the GUI thread when a database server wants a log-in (the GUI shows the remote
    // log-in dialog).
    void setLogInAsker(DbsLogInAsker asker) { m_askLogIn = std::move(asker); }

    void SearchOutsidePhonebooks(const QString& text, PhonebookSearchReport report) override;
    void stopOutsideSearch() override;
    // The sources of the two outside steps: every active row of QVNLdap, of QVNDbs, in the
    // order of their IDs; while a kind's check window is shown, only the connection it checks
    // (active or not, with the form's pending edits), logged in that window.
    QList<OutsideSource> SearchLdapPhonebooks(const QString& text);
    QList<OutsideSource> SearchDbsPhonebooks(const QString& text);
    // With the address-book check window shown, only its current profile is imported, there.
    void ImportOutlookProfiles(ImportDone done, ImportProgress progress = {}) override;
    void OpenContactInOutlook(const QString& entryId) override;

private:
    // One source for every active row of `table`, in the order of their IDs; `source` makes
    // it from the row's settings. A row whose settings cannot be read fails at once.
    template <class Settings, class MakeSource>
    QList<OutsideSource> sourcesOf(const QString& table, MakeSource source);

    OutsideSource ldapSource(const LdapSettings& settings, const QString& text,
                             const CheckLog& log);
    OutsideSource dbsSource(const DbsSettings& settings, const QString& text, const CheckLog& log);
    // The profiles of QVNOutlook, or the one of this name.
    QList<OutlookProfile> outlookProfiles(const QString& name = QString());

    DbConnection& m_programData;
    DbConnection& m_journal;
    DbConnection& m_memory;
    ConnectionSecrets* m_secrets;
    DbsLogInAsker m_askLogIn;
    QPointer<OutsideSearch> m_search;
    QPointer<AddressBookRun> m_addressBookRun;
};

} // namespace qvn
