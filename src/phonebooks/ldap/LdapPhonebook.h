#pragma once

#include "phonebooks/CheckLog.h"
#include "phonebooks/ldap/LdapClient.h"
#include "phonebooks/ldap/LdapSettings.h"

namespace qvn {

class PhonebookHits;

// One LDAP connection used as a phonebook: Connect, Search and Disconnect of the settings form
// and the check window. Hits go to Memory.Phonebook with the connection's name as `Source`;
// the check log receives every step while the check window is open.
class LdapPhonebook {
public:
    LdapPhonebook(PhonebookHits& hits, CheckLog log = {});

    // 0 when connected; -1 when the connection failed, its reason in lastError().
    int Connect(const LdapSettings& settings);
    // 0, or -1 when no connection came up. An empty text searches with the filter as it is.
    int Search(const LdapSettings& settings, const QString& text);
    void Disconnect();
    bool isConnected() const { return m_client.isConnected(); }

    const QString& lastError() const { return m_lastError; }
    // The filter sent by the last search.
    const QString& lastFilter() const { return m_lastFilter; }

private:
    void takeEntry(const LdapSettings& settings, const LdapEntry& entry);
    void postProcess(const LdapSettings& settings);

    PhonebookHits& m_hits;
    CheckLog m_log;
    LdapClient m_client;
    QString m_lastError;
    QString m_lastFilter;
    int m_found = 0;
};

} // namespace qvn
