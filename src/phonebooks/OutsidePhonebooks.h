#pragma once

#include "data/PhonebookConnectors.h"
#include "phonebooks/addressbook/OutlookProfile.h"
#include "phonebooks/extdb/DbsPhonebook.h"

#include <QPointer>

namespace qvn {

class AddressBookRun;
class ConnectionSecrets;
class DbConnection;

// The phonebook connectors as the contacts window and the phonebook search reach them: the
// active rows of QVNLdap and QVNDbs are searched one after the other, the active address-book
// profiles of QVNOutlook imported into Kontakte. A failing connection is returned with its
// reason and the others go on.
class OutsidePhonebooks : public PhonebookConnectors {
public:
    // `programData` holds the connection tables, `journal` the contacts, `memory` is a
    // connection to the shared in-memory database. `secrets` may be nullptr (no passwords).
    OutsidePhonebooks(DbConnection& programData, DbConnection& journal, DbConnection& memory,
                      ConnectionSecrets* secrets);
    // Stops an import still waiting for a server; its callers are not called.
    ~OutsidePhonebooks() override;

    // Asked when a database server wants a log-in (the GUI shows the remote log-in dialog).
    void setLogInAsker(DbsLogInAsker asker) { m_askLogIn = std::move(asker); }

    PhonebookSourceFailures SearchLdapPhonebooks(const QString& text) override;
    PhonebookSourceFailures SearchDbsPhonebooks(const QString& text) override;
    void ImportOutlookProfiles(ImportDone done) override;
    void OpenContactInOutlook(const QString& entryId) override;

private:
    // Runs `search` for every active row of `table`, in the order of their IDs.
    template <class Settings, class Run>
    PhonebookSourceFailures searchEach(const QString& table, Run run);

    // The profiles of QVNOutlook, or the one of this name.
    QList<OutlookProfile> outlookProfiles(const QString& name = QString());

    DbConnection& m_programData;
    DbConnection& m_journal;
    DbConnection& m_memory;
    ConnectionSecrets* m_secrets;
    DbsLogInAsker m_askLogIn;
    QPointer<AddressBookRun> m_addressBookRun;
};

} // namespace qvn
