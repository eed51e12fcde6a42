#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

// A phonebook source that failed during a search or an import: its connection name and why;
// `connected` when it failed after its connection was made (the search itself failed).
struct PhonebookSourceFailure {
    QString source;
    QString reason;
    bool connected = false;

    // "Verbindungsaufbau <name> gescheitert!", or "Suche in <name> gescheitert!" for a search
    // that failed on a good connection.
    QString headline() const;
};
using PhonebookSourceFailures = QList<PhonebookSourceFailure>;

// The end of the outside steps of a search: the sources that failed, and notes on what was
// left out of the others' hits ("<source>: <what>").
struct PhonebookSearchOutcome {
    PhonebookSourceFailures failures;
    QStringList notes;
};

// How a running search reports to its caller, on the GUI thread: `progressed` after each
// source's hits were added to Memory.Phonebook, `finished` once every source has answered,
// failed or run out of time. Either may be empty.
struct PhonebookSearchReport {
    std::function<void()> progressed;
    std::function<void(const PhonebookSearchOutcome&)> finished;
};

// The outside phonebooks (LDAP directories, address books, external databases) as the contacts
// window and the phonebook search see them. The search and the contacts window call it, the
// phonebook connectors implement it, and the program installs the one instance at start.
// Failures are reported, not shown: the window shows "Verbindungsaufbau <name> gescheitert!"
// with the reason, the command-line search names the source on the standard error output.
class PhonebookConnectors {
public:
    virtual ~PhonebookConnectors() = default;

    // Starts the search of every active LDAP connection, then (in the order of the hits) every
    // active external database connection, and returns at once: each source is reached off
    // the GUI thread under its own deadline, and its hits are appended to Memory.Phonebook
    // (Source = its connection name) as they arrive, in the order of the sources. A new
    // search, or stopOutsideSearch, drops the one still running: it reports nothing more.
    virtual void SearchOutsidePhonebooks(const QString& text, PhonebookSearchReport report) = 0;
    virtual void stopOutsideSearch() = 0;
    // Imports every active address-book profile into Kontakte without holding up the program
    // while an address book's server answers; `done` gets the profiles that failed, with their
    // reasons (none: every profile succeeded). It may be called before this returns. A request
    // while an import runs waits for that import's end. `progress`, if given, follows the
    // reading of each address book in percent, and gets 0 at the end of each.
    using ImportDone = std::function<void(const PhonebookSourceFailures&)>;
    using ImportProgress = std::function<void(int percent)>;
    virtual void ImportOutlookProfiles(ImportDone done, ImportProgress progress = {}) = 0;
    // Shows the address-book contact with this entry id (Kontakte.UID) in the desktop's handler.
    virtual void OpenContactInOutlook(const QString& entryId) = 0;
};

// The installed connectors, or nullptr while none are installed (then the outside steps are
// skipped and find nothing).
PhonebookConnectors* phonebookConnectors();
// Installs `connectors` (not owned) and returns the previous one.
PhonebookConnectors* setPhonebookConnectors(PhonebookConnectors* connectors);

} // namespace qvn
