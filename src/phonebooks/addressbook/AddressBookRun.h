#pragma once

#include "data/PhonebookConnectors.h"
#include "phonebooks/addressbook/AddressBookImport.h"
#include "phonebooks/addressbook/OutlookProfile.h"
#include "phonebooks/addressbook/THkOutlookAdapter.h"

#include <QObject>
#include <functional>

namespace qvn {

class DbConnection;

// One import of every active address-book profile, one profile after the other: each is read
// into KontakteM and merged into Kontakte in its mode. A profile whose address book answers
// later (CardDAV) is waited for without holding up the program; address books of files are
// read before start() returns. At the end the contacts' search indexes are merged once and
// every waiting caller learns the failed profiles with their reasons; then the run deletes
// itself.
class AddressBookRun : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const PhonebookSourceFailures&)>;
    using Progress = std::function<void(int percent)>;

    AddressBookRun(DbConnection& journal, QList<OutlookProfile> profiles,
                   QObject* parent = nullptr);

    void start();
    // Another caller that wants the end of this run.
    void whenDone(Done done) { m_done << std::move(done); }
    // Another caller that follows the reading of each address book in percent.
    void whenProgressed(Progress progress) { m_progress << std::move(progress); }
    // True once the callers were told; the run is deleted soon after.
    bool isOver() const { return m_over; }

private:
    void next();
    void onReadingEnded(int result);
    void finish();

    DbConnection& m_journal;
    QList<OutlookProfile> m_profiles;
    qsizetype m_next = 0;
    THkOutlookAdapter m_adapter;
    AddressBookImport m_import;
    PhonebookSourceFailures m_failures;
    QList<Done> m_done;
    QList<Progress> m_progress;
    bool m_stepping = false;
    bool m_over = false;
};

} // namespace qvn
