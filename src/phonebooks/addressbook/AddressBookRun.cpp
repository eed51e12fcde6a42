/*
 * Walks the profile list with one index and imports the active profiles one at a time through a
 * single adapter and import object. next() starts the readings; onReadingEnded() merges what was
 * read and moves on, whether the end arrives inside the start call or later from the event loop. A
 * failed profile is noted and the walk continues, until finish() hands the failures to the
 * callers.
 */
#include "phonebooks/addressbook/AddressBookRun.h"

#include "base/Prompter.h"
#include "data/ContactSearchIndex.h"

#include <QPointer>

namespace qvn {

AddressBookRun::AddressBookRun(DbConnection& journal, QList<OutlookProfile> profiles,
                               QObject* parent)
    : QObject(parent)
    , m_journal(journal)
    , m_profiles(std::move(profiles))
    , m_import(journal, m_adapter) {
    connect(&m_import, &AddressBookImport::readingEnded, this, &AddressBookRun::onReadingEnded);
    connect(&m_import, &AddressBookImport::progress, this, [this](int percent) {
        for (const Progress& p : m_progress)
            p(percent);
    });
}

void AddressBookRun::start() {
    next();
}

void AddressBookRun::next() {
    // a reading of files ends inside ConnectOutlookProfile: the loop goes on with the next one
    m_stepping = true;
    while (m_next < m_profiles.size()) {
        const OutlookProfile& profile = m_profiles.at(m_next++);
        if (!profile.active)
            continue;
        const int rc = m_import.ConnectOutlookProfile(profile);
        if (rc != 0)
            m_failures.append({profile.connectionName, AddressBookImport::connectFailure(rc)});
        else if (m_import.isReading()) {
            // Cleared before returning to the event loop, so that the later readingEnded calls
            // next() itself.
            m_stepping = false;
            return;
        }
    }
    m_stepping = false;
    finish();
}

void AddressBookRun::onReadingEnded(int result) {
    // The index has already moved past the profile being read: with m_next at 3, the reading
    // belongs to entry 2.
    const OutlookProfile& profile = m_profiles.at(m_next - 1);
    if (result != 0) {
        m_failures.append({profile.connectionName, m_import.lastError()});
    } else {
        // the caller shows the reason with the profile's name
        try {
            m_import.UpdateTabKontakte(profile, profile.modusImport);
        } catch (const std::exception& e) {
            m_failures.append({profile.connectionName, QString::fromUtf8(e.what())});
        }
    }
    // While the loop in next() is still on the stack it takes the next profile itself; a nested
    // call would clear m_stepping under it.
    if (!m_stepping)
        next();
}

void AddressBookRun::finish() {
    // the imports replaced or removed contacts: merged once for all profiles
    guarded([&] { contactsearch::compact(m_journal); });
    // Set before the callbacks run, so one that asks isOver() gets true; a callback added from
    // then on is not called.
    m_over = true;
    m_progress.clear();
    const QList<Done> done = std::exchange(m_done, {});
    const QPointer<AddressBookRun> alive(this);
    for (const Done& d : done)
        d(m_failures);
    if (alive)
        deleteLater();
}

} // namespace qvn
