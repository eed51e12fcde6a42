#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QDeadlineTimer;
struct ldap;
struct ldapmsg;

namespace qvn {

class CheckLog;
struct LdapSettings;

// One returned directory entry: its DN and its attributes, each type with its values.
struct LdapEntry {
    QString dn;
    QList<QPair<QString, QStringList>> attributes;
};

// The end of a search: the server's result code and its text.
struct LdapSearchOutcome {
    int code = 0;
    QString description;
};

// The LDAP client of a phonebook connection, on OpenLDAP's libldap. The TCP connection is made
// by the program (local address, SOCKS or HTTP proxy) and handed to the library; every wait
// keeps the program handling its events and ends at the connection's timeout.
class LdapClient {
public:
    LdapClient() = default;
    ~LdapClient();
    LdapClient(const LdapClient&) = delete;
    LdapClient& operator=(const LdapClient&) = delete;

    // Connects, starts TLS as the start mode says and binds. Throws qvn::Error with the
    // German reason; a wait that ran out says so ("Zeitüberschreitung").
    void connect(const LdapSettings& settings, const CheckLog& log);
    bool isConnected() const { return m_ld != nullptr; }
    // Searches below `base`; `onEntry` runs for every entry as it arrives.
    LdapSearchOutcome search(const LdapSettings& settings, const QString& filter,
                             const std::function<void(const LdapEntry&)>& onEntry);
    void disconnect();

private:
    // The connection up to TLS, without binding; returns its URL.
    QByteArray open(const LdapSettings& settings, const QDeadlineTimer& deadline,
                    const CheckLog& log);
    // Why the server's certificate was refused, from a second, unchecked handshake; empty
    // when that tells nothing.
    static QString serverCertificateProblem(const LdapSettings& settings);
    void applyOptions(const LdapSettings& settings);
    void startTls(const LdapSettings& settings, bool implicit, int timeoutMs);
    void bind(const LdapSettings& settings, int timeoutMs);
    // Waits for the result of `msgid`; nullptr when the time ran out.
    ::ldapmsg* waitForResult(int msgid, int timeoutMs);
    QString failureText(int code) const;

    ::ldap* m_ld = nullptr;
};

} // namespace qvn
