#pragma once

#include "phonebooks/CheckLog.h"
#include "phonebooks/ldap/LdapClient.h"
#include "phonebooks/ldap/LdapSettings.h"
#include "phonebooks/search/SearchAbort.h"
#include "phonebooks/search/SourceAnswer.h"

namespace qvn {

class PhonebookHits;

// One LDAP connection used as a phonebook: Connect, Search and Disconnect of the check window
// and the phonebook search. Its calls block until the connection's timeout at the latest,
// counted from Connect for the whole exchange: run them on a worker thread. The hits are
// collected in answer(); `appendTo` puts them into Memory.Phonebook on the GUI thread. The
// check log receives every step while the check window is open.
class LdapPhonebook {
public:
    // `abort` (not owned) ends the calls from another thread; without one the phonebook has
    // its own, see abort().
    explicit LdapPhonebook(CheckLog log = {}, SearchAbort* abort = nullptr);

    // 0 when connected; -1 when the connection failed, its reason in lastError().
    int Connect(const LdapSettings& settings);
    // 0, or -1 when no connection came up. An empty text searches with the filter as it is.
    // A search the directory ends with an error is named in the answer's failure.
    int Search(const LdapSettings& settings, const QString& text);
    void Disconnect();
    bool isConnected() const { return m_client.isConnected(); }
    // Ends a running call from another thread ("Zeitüberschreitung").
    void abort() { m_abort.abort(); }

    const QString& lastError() const { return m_lastError; }
    // The filter sent by the last search.
    const QString& lastFilter() const { return m_lastFilter; }
    // What the last Connect and Search found, failed or left out; taken, it starts anew.
    SourceAnswer takeAnswer() { return std::exchange(m_answer, SourceAnswer()); }

    // The whole exchange of the phonebook search for one connection, on a worker thread;
    // `log` is the check window's while it is shown.
    static SourceAnswer searchOnce(const LdapSettings& settings, const QString& text,
                                   SearchAbort& abort, const CheckLog& log = {});
    // Appends the hits of `answer` under the connection's name and runs its post-processing
    // (also after a failure: it works on what arrived). On the GUI thread.
    static void appendTo(PhonebookHits& hits, const LdapSettings& settings,
                         const SourceAnswer& answer, const CheckLog& log = {});

private:
    bool takeEntry(const LdapSettings& settings, const LdapEntry& entry);
    void takeOutcome(const LdapSearchOutcome& outcome, int limit);

    CheckLog m_log;
    SearchAbort m_ownAbort;
    SearchAbort& m_abort;
    LdapClient m_client;
    QDeadlineTimer m_deadline;
    QString m_lastError;
    QString m_lastFilter;
    SourceAnswer m_answer;
    int m_timeoutSeconds = 1;
    int m_cut = 0;
};

} // namespace qvn
