#pragma once

#include "base/Error.h"
#include "phonebooks/ldap/LdapConfig.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

#include <QDeadlineTimer>

struct ldap;
struct ldapmsg;

namespace qvn {

class CheckLog;
class SearchAbort;
struct LdapSettings;

// A failure of the connection with its code: the server's result code, or one of libldap's
// own (negative) codes for what failed on this side (no connection, time out, TLS).
class LdapError : public Error {
public:
    LdapError(int code, const QString& message)
        : Error(message)
        , m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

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
// by the program (local address, SOCKS or HTTP proxy) and handed to the library. Its calls
// block: they run on a worker thread, never on the GUI thread. Every wait ends at the deadline
// of the exchange, and an abort (from any thread) shuts the connection's socket, which wakes
// the library wherever it waits, the TLS handshake included.
class LdapClient {
public:
    // `abort` (not owned) may be nullptr: then only the deadlines end the waits.
    explicit LdapClient(SearchAbort* abort = nullptr)
        : m_abort(abort) {}
    ~LdapClient();
    LdapClient(const LdapClient&) = delete;
    LdapClient& operator=(const LdapClient&) = delete;

    // Connects, starts TLS as the start mode says and binds, all before `deadline`; logs the
    // connection's status, the server's certificate and the bind's result. Throws LdapError
    // with the German reason; a wait that ran out says so ("Zeitüberschreitung").
    void connect(const LdapSettings& settings, const CheckLog& log, const QDeadlineTimer& deadline);
    bool isConnected() const { return m_ld != nullptr; }
    // Searches below `base` until the result or `deadline`; `onEntry` runs for every entry as
    // it arrives and returns false to take no more (the search is then abandoned). No answer
    // larger than sourcebounds::MaxMessageBytes is read.
    LdapSearchOutcome search(const LdapSettings& settings, const QString& filter,
                             const QDeadlineTimer& deadline,
                             const std::function<bool(const LdapEntry&)>& onEntry);
    void disconnect();

private:
    // The connection up to TLS, without binding; returns its URL.
    QByteArray open(const LdapSettings& settings, const QDeadlineTimer& deadline,
                    const CheckLog& log);
    // Why the server's certificate was refused, from a second, unchecked handshake; empty
    // when that tells nothing.
    // The server's certificate is logged with it.
    static QString serverCertificateProblem(const LdapSettings& settings, const CheckLog& log);
    void applyOptions(const LdapSettings& settings);
    void startTls(const LdapSettings& settings, bool implicit, const QDeadlineTimer& deadline,
                  const CheckLog& log);
    // The certificate the server showed, with the outcome of its check.
    void logServerCertificate(const CheckLog& log, const QString& status) const;
    void bind(const LdapSettings& settings, const QDeadlineTimer& deadline, const CheckLog& log);
    // Waits for the result of `msgid`; nullptr when the time ran out.
    ::ldapmsg* waitForResult(int msgid, const QDeadlineTimer& deadline);
    // One answer of `msgid` (LDAP_MSG_ONE): its type, 0 when none came before the deadline or
    // the abort, -1 on a failure (its code in `failure`).
    int nextMessage(int msgid, int all, const QDeadlineTimer& deadline, ::ldapmsg** msg,
                    int* failure);
    bool aborted() const;
    QString failureText(int code) const;

    SearchAbort* m_abort;
    ::ldap* m_ld = nullptr;
    LdapConfig m_config;
};

} // namespace qvn
