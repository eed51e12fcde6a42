#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace qvn {

// A phonebook source that failed during a search or an import: its connection name and why.
struct PhonebookSourceFailure {
    QString source;
    QString reason;
};
using PhonebookSourceFailures = QList<PhonebookSourceFailure>;

// The outside phonebooks (LDAP directories, address books, external databases) as the contacts
// window and the phonebook search see them. The search and the contacts window call it, the
// phonebook connectors implement it, and the program installs the one instance at start.
// Failures are returned, not shown: the window shows "Verbindungsaufbau <name> gescheitert!",
// the command-line search names the source on the standard error output.
class PhonebookConnectors {
public:
    virtual ~PhonebookConnectors() = default;

    // Appends the hits of every active LDAP connection to Memory.Phonebook, Source = its
    // connection name; one failing connection does not stop the others.
    virtual PhonebookSourceFailures SearchLdapPhonebooks(const QString& text) = 0;
    // The same for every active external database connection.
    virtual PhonebookSourceFailures SearchDbsPhonebooks(const QString& text) = 0;
    // Imports every active address-book profile into Kontakte without holding up the program
    // while an address book's server answers; `done` gets the profiles that failed, with their
    // reasons (none: every profile succeeded). It may be called before this returns. A request
    // while an import runs waits for that import's end.
    using ImportDone = std::function<void(const PhonebookSourceFailures&)>;
    virtual void ImportOutlookProfiles(ImportDone done) = 0;
    // Shows the address-book contact with this entry id (Kontakte.UID) in the desktop's handler.
    virtual void OpenContactInOutlook(const QString& entryId) = 0;
};

// The installed connectors, or nullptr while none are installed (then the outside steps are
// skipped and find nothing).
PhonebookConnectors* phonebookConnectors();
// Installs `connectors` (not owned) and returns the previous one.
PhonebookConnectors* setPhonebookConnectors(PhonebookConnectors* connectors);

} // namespace qvn
