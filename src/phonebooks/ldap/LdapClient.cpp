/*
 * Runs one LDAP session on libldap: a TCP socket is opened through an optional proxy, handed to
 * the library, secured with TLS where the settings ask for it, then bound and searched. The
 * connection handle, the abort object and the parsed settings are the state the methods share.
 * Answers to StartTLS, to a simple bind and to a search are awaited in short slices, so that the
 * deadline and an abort are noticed between them. While TLS or the bind is being set up, a failure
 * releases the handle before the error leaves. A search needs an earlier successful connect and
 * reports its own failures as an outcome once it has a connection.
 */
#include "phonebooks/ldap/LdapClient.h"

#include "base/Error.h"
#include "phonebooks/CheckLog.h"
#include "phonebooks/ldap/LdapSettings.h"
#include "phonebooks/ldap/LdapTls.h"
#include "phonebooks/net/TcpRoute.h"
#include "phonebooks/search/SearchAbort.h"
#include "phonebooks/search/SourceAnswer.h"

#include <QUrl>
#include <cerrno>
#include <csignal>
#include <ldap.h>
#include <openldap.h>
#include <optional>
#include <pthread.h>
#include <sasl/sasl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qvn {

namespace {

// The longest single wait inside the library, so an abort flag set meanwhile is seen soon.
constexpr int SliceMs = 100;

// A write to a connection the server or an abort has shut raises SIGPIPE, which would end the
// process: while this lives, the thread gets EPIPE instead, and a SIGPIPE raised meanwhile is
// taken before the thread's mask is restored.
class QuietPipe {
public:
    QuietPipe() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        // The mask belongs to the calling thread, so other threads keep their handling of SIGPIPE.
        // The old mask is kept to tell later whether the signal was blocked already.
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    // Guards nest: connect holds one while open and disconnect run, and disconnect makes its own.
    // The inner guard finds SIGPIPE already blocked and leaves everything alone; only the guard
    // that did the blocking drains and unblocks.
    ~QuietPipe() {
        if (sigismember(&m_old, SIGPIPE))
            return;
        const timespec now{0, 0};
        // With a zero timeout sigtimedwait only polls, so the loop ends once no SIGPIPE is
        // pending. Restoring the mask first would deliver the pending signal and end the process.
        while (sigtimedwait(&m_pipe, nullptr, &now) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    QuietPipe(const QuietPipe&) = delete;
    QuietPipe& operator=(const QuietPipe&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
};

// Not an LDAP result code: an answer over the bound ended the connection.
constexpr int AnswerTooLarge = -1000;

// The time for one library call: 2500 ms left gives {0, 100000}, 40 ms left gives {0, 40000}, and
// an expired deadline gives {0, 0}, which makes ldap_result poll once without waiting.
timeval sliceOf(const QDeadlineTimer& deadline) {
    const qint64 ms = qBound(qint64(0), deadline.remainingTime(), qint64(SliceMs));
    return timeval{time_t(ms / 1000), suseconds_t((ms % 1000) * 1000)};
}

// The TLS start modes; "Automatic" is explicit on the plain port 389, implicit elsewhere.
enum class TlsStart { None, Explicit, Implicit };

// The comparisons are case-sensitive, and a text that matches no mode means no TLS. "Automatic"
// with port 389 gives Explicit, with port 636 Implicit.
TlsStart tlsStartOf(const LdapSettings& s) {
    if (s.sslStartMode == u"Explicit")
        return TlsStart::Explicit;
    if (s.sslStartMode == u"Implicit")
        return TlsStart::Implicit;
    if (s.sslStartMode == u"Automatic")
        return s.port == 389 ? TlsStart::Explicit : TlsStart::Implicit;
    return TlsStart::None;
}

// The SASL mechanism of a bind method's name; empty for simple or anonymous binds.
QByteArray saslMechanismOf(const QString& authMechanism) {
    if (authMechanism == u"amDigestMD5")
        return "DIGEST-MD5";
    if (authMechanism == u"amKerbers")
        return "GSSAPI";
    if (authMechanism == u"amNegotiate")
        return "GSS-SPNEGO";
    return {};
}

// An unknown scope text falls back to the whole subtree, the widest of the three.
int scopeOf(const QString& scope) {
    if (scope == u"ssBaseObject")
        return LDAP_SCOPE_BASE;
    if (scope == u"ssSingleLevel")
        return LDAP_SCOPE_ONELEVEL;
    return LDAP_SCOPE_SUBTREE;
}

// Holds the UTF-8 bytes that saslInteract hands to the library by pointer, so it has to outlive
// the bind call; bind keeps it on its stack for that long.
struct SaslDefaults {
    QByteArray user;
    QByteArray password;
};

// Callback of the interactive SASL bind: it fills in the library's prompts from the SaslDefaults
// passed through `defaults`. No user is asked, and a prompt for anything but log-in name and
// password gets an empty answer, so the bind goes on instead of stopping there.
int saslInteract(LDAP*, unsigned, void* defaults, void* in) {
    const auto* d = static_cast<const SaslDefaults*>(defaults);
    for (auto* i = static_cast<sasl_interact_t*>(in); i->id != SASL_CB_LIST_END; ++i) {
        // the log-in name authenticates; no other identity is asked for
        const QByteArray* value = nullptr;
        if (i->id == SASL_CB_AUTHNAME)
            value = &d->user;
        else if (i->id == SASL_CB_PASS)
            value = &d->password;
        i->result = value ? value->constData() : "";
        i->len = value ? unsigned(value->size()) : 0;
    }
    return LDAP_SUCCESS;
}

// Mechanisms the installed SASL plug-ins offer this client.
QList<QByteArray> availableSaslMechanisms(LDAP* ld) {
    // The array belongs to the library and must not be freed; the names are copied out of it.
    char** list = nullptr;
    QList<QByteArray> result;
    if (ldap_get_option(ld, LDAP_OPT_X_SASL_MECHLIST, &list) == LDAP_OPT_SUCCESS && list)
        for (char** m = list; *m; ++m)
            result << QByteArray(*m);
    return result;
}

} // namespace

LdapClient::~LdapClient() {
    disconnect();
}

namespace {

// A step that ran out of the exchange's time: "Zeitüberschreitung: <host> <what> innerhalb von
// <timeout> s".
LdapError timeoutError(const LdapSettings& s, const QString& what) {
    // Host and step are put in by one call, so a percent sign in the host is not taken for a
    // placeholder. A timeout setting of 0 or less is shown as 1 s.
    return LdapError(LDAP_TIMEOUT, QStringLiteral("Zeitüberschreitung: %1 %2 innerhalb von %3 s")
                                       .arg(s.host, what)
                                       .arg(qMax(1, s.timeoutSeconds)));
}

// Inside a catch block: the failure again, with `code` unless it carries its own.
[[noreturn]] void rethrowWithCode(int code) {
    // The bare throw raises the exception being handled once more so that its type can be
    // examined. LdapError derives from Error and therefore has to be caught first, or its own code
    // would be replaced by `code`.
    try {
        throw;
    } catch (const LdapError&) {
        throw;
    } catch (const Error& e) {
        throw LdapError(code, e.message());
    }
}

// The certificate as the check window shows it: the server's check, the certificate in
// Base64, and its subject and its issuer.
void logCertificate(const CheckLog& log, const QSslCertificate& cert, const QString& status) {
    log.line(QStringLiteral(" SSLServerAuthentication:"));
    log.line(QStringLiteral("-Status: ") + status);
    log.line(QStringLiteral("-CertEncoded: ") + QString::fromLatin1(cert.toDer().toBase64()));
    log.line(QStringLiteral("-CertSubject: ") + cert.subjectDisplayName());
    log.line(QStringLiteral("-CertSubject: ") + cert.issuerDisplayName());
}

// " (<version>, <cipher>)" of the TLS session of `ld`, empty when the library tells neither.
QString tlsSessionText(LDAP* ld) {
    QStringList parts;
    // Each part is optional, so a session may read " (TLSv1.3, TLS_AES_256_GCM_SHA384)" or carry
    // just one of the two. The library allocates the texts, and each is freed after it is copied.
    for (const int option : {LDAP_OPT_X_TLS_VERSION, LDAP_OPT_X_TLS_CIPHER}) {
        char* text = nullptr;
        if (ldap_get_option(ld, option, &text) == LDAP_OPT_SUCCESS && text) {
            parts << QString::fromUtf8(text);
            ldap_memfree(text);
        }
    }
    return parts.isEmpty() ? QString()
                           : QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

// The certificate the TLS session of `ld` received from the server; null without one.
QSslCertificate peerCertificate(LDAP* ld) {
    berval der{0, nullptr};
    if (ldap_get_option(ld, LDAP_OPT_X_TLS_PEERCERT, &der) != LDAP_OPT_SUCCESS || !der.bv_val)
        return QSslCertificate();
    // The DER bytes are copied into a QByteArray before the library's buffer is freed.
    const QSslCertificate peer(QByteArray(der.bv_val, int(der.bv_len)), QSsl::Der);
    ldap_memfree(der.bv_val);
    return peer;
}

} // namespace

// Without an abort object nothing counts as aborted, and only the deadline ends the waits.
bool LdapClient::aborted() const {
    return m_abort && m_abort->isAborted();
}

void LdapClient::connect(const LdapSettings& s, const CheckLog& log,
                         const QDeadlineTimer& deadline) {
    const QuietPipe quiet;
    // This stays outside the try block because open releases its own handle when it fails.
    const QByteArray url = open(s, deadline, log);
    try {
        bind(s, deadline, log);
    } catch (const Error&) {
        disconnect();
        // A shut socket or an expired deadline surfaces in the library as some connection error.
        // The cause is therefore checked first, and both cases are reported as a timeout.
        // Otherwise an LdapError keeps its code and a plain Error, such as one from waitForResult,
        // becomes LDAP_OTHER.
        if (aborted() || deadline.hasExpired())
            throw timeoutError(s, QStringLiteral("antwortet nicht"));
        rethrowWithCode(LDAP_OTHER);
    }
    log.line(QStringLiteral(" Connected: ") + QString::fromUtf8(url));
}

QByteArray LdapClient::open(const LdapSettings& s, const QDeadlineTimer& deadline,
                            const CheckLog& log) {
    // A client can be opened again: the old handle is released first, since a new one would
    // overwrite the pointer to it.
    disconnect();
    // a setting that cannot act fails before the server is reached
    m_config = LdapConfig::parse(s.configSettings);
    const TlsStart tls = tlsStartOf(s);
    ProxyRoute proxy;
    // Without a proxy host the route keeps its defaults and the other proxy settings are ignored.
    if (!s.fwHost.isEmpty()) {
        proxy.kind = ProxyRoute::kindOf(s.fwType);
        proxy.host = s.fwHost;
        proxy.port = quint16(s.fwPort);
        proxy.user = s.fwUsername;
        proxy.password = s.fwPassword;
    }
    int fd = -1;
    try {
        fd = openTcpRoute(s.host, quint16(s.port), s.localHost, proxy, deadline);
    } catch (const Error& e) {
        // The route's error has no LDAP code, so one is chosen here: LDAP_TIMEOUT if the deadline
        // has passed, else LDAP_SERVER_DOWN.
        throw LdapError(deadline.hasExpired() ? LDAP_TIMEOUT : LDAP_SERVER_DOWN, e.message());
    }
    log.line(
        proxy.host.isEmpty()
            ? QStringLiteral(" Status: Verbindung zu %1:%2 hergestellt").arg(s.host).arg(s.port)
            : QStringLiteral(" Status: Verbindung zu %1:%2 über %3:%4 hergestellt")
                  .arg(s.host)
                  .arg(s.port)
                  .arg(proxy.host)
                  .arg(proxy.port));
    QUrl url;
    url.setScheme(tls == TlsStart::Implicit ? QStringLiteral("ldaps") : QStringLiteral("ldap"));
    url.setHost(s.host);
    url.setPort(s.port);
    const QByteArray urlText = url.toEncoded();
    // On success the library owns the socket and closes it with the unbind. On failure it is still
    // ours and is closed here.
    if (ldap_init_fd(ber_socket_t(fd), LDAP_PROTO_TCP, urlText.constData(), &m_ld) !=
        LDAP_SUCCESS) {
        ::close(fd);
        m_ld = nullptr;
        throw LdapError(LDAP_LOCAL_ERROR,
                        QStringLiteral("LDAP-Bibliothek kann die Verbindung nicht übernehmen"));
    }
    // a shut socket ends every read of the library at once: the TLS handshake has no timeout
    // of its own on a blocking socket
    if (m_abort)
        m_abort->setWakeAction([fd] { ::shutdown(fd, SHUT_RDWR); });
    // The order matters: protocol and TLS options come first, then the certificate store, then the
    // handshake, because a handshake uses only what was set before it. A failure anywhere in here
    // drops the half-open connection, so isConnected does not report it as usable.
    try {
        applyOptions(s);
        if (tls != TlsStart::None) {
            applyLdapTlsStore(m_ld, s);
            startTls(s, tls == TlsStart::Implicit, deadline, log);
            log.line(QStringLiteral(" SSLStatus: TLS aktiv") + tlsSessionText(m_ld));
        }
    } catch (const Error&) {
        disconnect();
        if (aborted() || deadline.hasExpired())
            throw timeoutError(s, QStringLiteral("beantwortet den TLS-Aufbau nicht"));
        rethrowWithCode(LDAP_CONNECT_ERROR);
    }
    return urlText;
}

QString LdapClient::serverCertificateProblem(const LdapSettings& s, const CheckLog& log) {
    // a second handshake that accepts any certificate, only to look at the server's one
    const QuietPipe quiet;
    LdapSettings unchecked = s;
    // Besides letting the handshake finish, this keeps startTls on the probe from calling this
    // method again, so there is never a probe of a probe.
    unchecked.sslNoVerify = true;
    // The probe has an abort object and a deadline of its own, counted from now with at least one
    // second, because the first attempt may have used up most of the caller's time.
    SearchAbort probeAbort;
    LdapClient probe(&probeAbort);
    try {
        const QDeadlineTimer deadline(qint64(qMax(1, s.timeoutSeconds)) * 1000);
        const DeadlineGuard guard(probeAbort, deadline);
        probe.open(unchecked, deadline, {});
        const QSslCertificate peer = peerCertificate(probe.m_ld);
        // Without a certificate there is nothing to explain, and the caller keeps the library's
        // own error text. The same holds when the probe fails.
        if (peer.isNull())
            return {};
        // The certificate the probe accepted unchecked is now tested against the trusted
        // certificates and the host name of the real settings, which gives a more precise reason
        // than the library's handshake error.
        const QString problem = certificateProblem(peer, trustedCertificates(s), s.host);
        logCertificate(log, peer,
                       problem.isEmpty() ? QStringLiteral("abgelehnt")
                                         : QStringLiteral("abgelehnt: ") + problem);
        return problem;
    } catch (const Error&) {
        return {};
    }
}

void LdapClient::applyOptions(const LdapSettings& s) {
    // Only the value 2 selects LDAPv2; any other number means version 3.
    const int version = s.version == 2 ? LDAP_VERSION2 : LDAP_VERSION3;
    ldap_set_option(m_ld, LDAP_OPT_PROTOCOL_VERSION, &version);
    // Following a referral would make the library open connections of its own, outside the proxy
    // and local address used for this one.
    ldap_set_option(m_ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    m_config.apply(m_ld);
    // No network timeout: with one the library makes the socket non-blocking and its TLS
    // handshake spins on a silent server. The socket blocks; the abort wakes it.
    // No answer is read beyond the bound, however large the server says it is.
    Sockbuf* sb = nullptr;
    if (ldap_get_option(m_ld, LDAP_OPT_SOCKBUF, &sb) == LDAP_OPT_SUCCESS && sb) {
        ber_len_t max = sourcebounds::MaxMessageBytes;
        ber_sockbuf_ctrl(sb, LBER_SB_OPT_SET_MAX_INCOMING, &max);
    }
}

void LdapClient::logServerCertificate(const CheckLog& log, const QString& status) const {
    // Reading and parsing the certificate is spared when nobody reads the log.
    if (!log.isOn())
        return;
    if (const QSslCertificate peer = peerCertificate(m_ld); !peer.isNull())
        logCertificate(log, peer, status);
}

// Explicit mode first sends the StartTLS request in plain text and needs the server's consent;
// implicit mode goes straight to the handshake. Both then meet in ldap_install_tls on the same
// socket.
void LdapClient::startTls(const LdapSettings& s, bool implicit, const QDeadlineTimer& deadline,
                          const CheckLog& log) {
    if (!implicit) {
        int msgid = 0;
        if (const int rc = ldap_start_tls(m_ld, nullptr, nullptr, &msgid); rc != LDAP_SUCCESS)
            throw LdapError(rc, QStringLiteral("StartTLS fehlgeschlagen: ") + failureText(rc));
        LDAPMessage* reply = nullptr;
        try {
            reply = waitForResult(msgid, deadline);
        } catch (const Error& e) {
            // Thrown as a plain Error, so open adds LDAP_CONNECT_ERROR as its code.
            throw Error(QStringLiteral("StartTLS fehlgeschlagen: ") + e.message());
        }
        if (!reply)
            throw LdapError(LDAP_TIMEOUT, QStringLiteral("Zeitüberschreitung: der Server "
                                                         "beantwortet StartTLS nicht"));
        int code = LDAP_SUCCESS;
        // Two results have to be told apart: `rc` says whether the reply could be parsed, `code`
        // is the server's verdict. The final 1 makes the library free the reply.
        const int rc = ldap_parse_result(m_ld, reply, &code, nullptr, nullptr, nullptr, nullptr, 1);
        if (rc != LDAP_SUCCESS || code != LDAP_SUCCESS)
            throw LdapError(rc != LDAP_SUCCESS ? rc : code,
                            QStringLiteral("Der Server lehnt StartTLS ab: ") +
                                failureText(rc != LDAP_SUCCESS ? rc : code));
    }
    // The handshake blocks in the library, outside the slices of nextMessage; only the wake action
    // that shuts the socket can end it early.
    if (const int rc = ldap_install_tls(m_ld); rc != LDAP_SUCCESS) {
        QString why = failureText(rc);
        // After an abort a probe would only cost more time, and the library's text would describe
        // the shut socket rather than the cause.
        if (aborted())
            throw LdapError(LDAP_TIMEOUT, QStringLiteral("Zeitüberschreitung beim TLS-Aufbau"));
        // A certificate can be the reason only if it was checked. The probe's finding replaces the
        // library's text; an empty one leaves it in place.
        if (!s.sslNoVerify)
            if (const QString problem = serverCertificateProblem(s, log); !problem.isEmpty())
                why = problem;
        throw LdapError(rc,
                        QStringLiteral("TLS-Verbindung zu %1 fehlgeschlagen: %2").arg(s.host, why));
    }
    logServerCertificate(log, s.sslNoVerify ? QStringLiteral("ungeprüft angenommen")
                                            : QStringLiteral("geprüft und angenommen"));
}

// SASL mechanisms run as one blocking library call that may take several round trips. The simple
// and the anonymous bind send one request and wait for its answer under the deadline.
void LdapClient::bind(const LdapSettings& s, const QDeadlineTimer& deadline, const CheckLog& log) {
    const QByteArray mechanism = saslMechanismOf(s.authMechanism);
    if (!mechanism.isEmpty()) {
        // Checked beforehand so that a missing plug-in is named clearly instead of failing inside
        // the bind.
        if (!availableSaslMechanisms(m_ld).contains(mechanism))
            throw LdapError(LDAP_AUTH_UNKNOWN,
                            QStringLiteral("Der Anmeldemechanismus %1 ist auf diesem Rechner "
                                           "nicht verfügbar (SASL-Modul fehlt)")
                                .arg(QString::fromLatin1(mechanism)));
        SaslDefaults defaults{s.username.toUtf8(), s.password.toUtf8()};
        const int rc =
            ldap_sasl_interactive_bind_s(m_ld, nullptr, mechanism.constData(), nullptr, nullptr,
                                         LDAP_SASL_QUIET, saslInteract, &defaults);
        log.line(
            QStringLiteral(" Result: %1: %2").arg(rc).arg(QString::fromUtf8(ldap_err2string(rc))));
        if (rc != LDAP_SUCCESS)
            throw LdapError(rc, QStringLiteral("Anmeldung (%1) fehlgeschlagen: %2")
                                    .arg(QString::fromLatin1(mechanism), failureText(rc)));
        return;
    }
    // Simple bind with the user's name and password; every other text binds anonymously.
    const bool simple = s.authMechanism == u"amSimple";
    const QByteArray dn = simple ? s.username.toUtf8() : QByteArray();
    QByteArray password = simple ? s.password.toUtf8() : QByteArray();
    // `cred` points into `password`, which must stay unchanged until the request is sent. An empty
    // name with an empty password is the anonymous bind.
    berval cred{ber_len_t(password.size()), password.data()};
    int msgid = 0;
    if (const int rc = ldap_sasl_bind(m_ld, dn.isEmpty() ? "" : dn.constData(), LDAP_SASL_SIMPLE,
                                      &cred, nullptr, nullptr, &msgid);
        rc != LDAP_SUCCESS)
        throw LdapError(rc, QStringLiteral("Anmeldung fehlgeschlagen: ") + failureText(rc));
    LDAPMessage* reply = waitForResult(msgid, deadline);
    if (!reply)
        throw LdapError(LDAP_TIMEOUT, QStringLiteral("Zeitüberschreitung: der Server "
                                                     "beantwortet die Anmeldung nicht"));
    int code = LDAP_SUCCESS;
    char* diagnostic = nullptr;
    // The reply is freed by this call, the diagnostic text is not. The server's text is read from
    // the reply itself and put in brackets after the standard text of the code.
    const int rc = ldap_parse_result(m_ld, reply, &code, nullptr, &diagnostic, nullptr, nullptr, 1);
    const QString detail = QString::fromUtf8(diagnostic);
    ldap_memfree(diagnostic);
    const int result = rc != LDAP_SUCCESS ? rc : code;
    log.line(QStringLiteral(" Result: %1: %2")
                 .arg(result)
                 .arg(QString::fromUtf8(ldap_err2string(result))));
    if (result != LDAP_SUCCESS) {
        QString why = QString::fromUtf8(ldap_err2string(result));
        if (!detail.isEmpty())
            why += QStringLiteral(" (") + detail + u')';
        throw LdapError(result, QStringLiteral("Anmeldung abgelehnt: ") + why);
    }
}

// Returns a message type above 0 with `*msg` set, which the caller then has to free. Expired time
// and an abort both give 0, so callers that need the difference ask aborted().
int LdapClient::nextMessage(int msgid, int all, const QDeadlineTimer& deadline, LDAPMessage** msg,
                            int* failure) {
    *msg = nullptr;
    while (!aborted()) {
        timeval slice = sliceOf(deadline);
        // The deadline is tested after this call, not before, so an answer that has already
        // arrived is still taken when the time is up.
        const int type = ldap_result(m_ld, msgid, all, &slice, msg);
        if (type < 0) {
            // an answer over the bound ends the connection with ERANGE
            const bool tooLarge = errno == ERANGE;
            // The library's own code is preferred; if it has none, or claims success despite the
            // failure, the connection counts as lost.
            if (ldap_get_option(m_ld, LDAP_OPT_RESULT_CODE, failure) != LDAP_OPT_SUCCESS ||
                *failure == LDAP_SUCCESS)
                *failure = LDAP_SERVER_DOWN;
            if (tooLarge)
                *failure = AnswerTooLarge;
            return -1;
        }
        if (type > 0)
            return type;
        if (deadline.hasExpired())
            break;
    }
    return 0;
}

// For requests with a single answer. The caller gets ownership of the reply and passes it to
// ldap_parse_result, which frees it. An abort gives nullptr just as a timeout does.
LDAPMessage* LdapClient::waitForResult(int msgid, const QDeadlineTimer& deadline) {
    LDAPMessage* reply = nullptr;
    int failure = LDAP_SUCCESS;
    if (nextMessage(msgid, LDAP_MSG_ALL, deadline, &reply, &failure) < 0)
        throw Error(failure == AnswerTooLarge ? QStringLiteral("Antwort des Servers zu groß")
                                              : failureText(failure));
    // Abandoning the request makes the library discard an answer that comes late.
    if (!reply)
        ldap_abandon_ext(m_ld, msgid, nullptr, nullptr);
    return reply;
}

namespace {

// One entry of a search answer, each value as UTF-8 text.
LdapEntry entryOf(LDAP* ld, LDAPMessage* msg, const LdapConfig& config) {
    LdapEntry entry;
    char* dn = ldap_get_dn(ld, msg);
    // The DN and the values follow the configured code page, whereas attribute names are read as
    // UTF-8. A missing DN is decoded with length 0.
    entry.dn = config.decode(dn, dn ? qsizetype(qstrlen(dn)) : 0);
    ldap_memfree(dn);
    BerElement* ber = nullptr;
    for (char* a = ldap_first_attribute(ld, msg, &ber); a; a = ldap_next_attribute(ld, msg, ber)) {
        QStringList values;
        // An attribute without values is still added, with an empty list.
        if (berval** v = ldap_get_values_len(ld, msg, a)) {
            for (berval** i = v; *i; ++i)
                values << config.decode((*i)->bv_val, qsizetype((*i)->bv_len));
            ldap_value_free_len(v);
        }
        entry.attributes.append({QString::fromUtf8(a), values});
        ldap_memfree(a);
    }
    // The 0 frees only the iteration state; the buffer behind it belongs to the message, which the
    // caller frees.
    ber_free(ber, 0);
    return entry;
}

} // namespace

LdapSearchOutcome LdapClient::search(const LdapSettings& s, const QString& filter,
                                     const QDeadlineTimer& deadline,
                                     const std::function<bool(const LdapEntry&)>& onEntry) {
    if (!m_ld)
        throw Error(QStringLiteral("Keine LDAP-Verbindung"));
    const QuietPipe quiet;
    std::vector<QByteArray> names;
    for (const QString& a : s.mapping.attributes())
        names.push_back(a.toUtf8());
    // The library wants a null-terminated array of char pointers. They point into `names`, so that
    // vector is filled completely first and has to live until the request is sent.
    std::vector<char*> attrs;
    for (QByteArray& n : names)
        attrs.push_back(n.data());
    attrs.push_back(nullptr);
    const QByteArray base = m_config.encode(s.baseDn);
    const QByteArray filterText = m_config.encode(filter);
    timeval serverLimit{s.searchTimeoutSeconds, 0};
    // the directory sends no more than the program takes
    const int sizeLimit = s.searchLimit > 0 && s.searchLimit < sourcebounds::MaxHits
                              ? s.searchLimit
                              : sourcebounds::MaxHits;
    int msgid = 0;
    if (const int rc =
            ldap_search_ext(m_ld, base.constData(), scopeOf(s.searchScope), filterText.constData(),
                            names.empty() ? nullptr : attrs.data(), 0, nullptr, nullptr,
                            s.searchTimeoutSeconds > 0 ? &serverLimit : nullptr, sizeLimit, &msgid);
        rc != LDAP_SUCCESS)
        return {rc, failureText(rc)};

    // Takes one message per round: entries go to `onEntry` and the loop continues, while the final
    // result, a failure, a timeout or a refusal by `onEntry` ends it.
    for (;;) {
        LDAPMessage* msg = nullptr;
        int failure = LDAP_SUCCESS;
        const int type = nextMessage(msgid, LDAP_MSG_ONE, deadline, &msg, &failure);
        if (type == 0) {
            ldap_abandon_ext(m_ld, msgid, nullptr, nullptr);
            return {LDAP_TIMEOUT, QStringLiteral("Zeitüberschreitung")};
        }
        if (type < 0) {
            // AnswerTooLarge is not an LDAP code and must not leave this class, so it is turned
            // into LDAP_SERVER_DOWN with a text of its own. The shift turns bytes into MB:
            // 16777216 would show as 16.
            if (failure == AnswerTooLarge)
                return {LDAP_SERVER_DOWN,
                        QStringLiteral("Eine Antwort des Servers ist größer als %1 MB; die "
                                       "Suche wurde abgebrochen")
                            .arg(sourcebounds::MaxMessageBytes >> 20)};
            return {failure, failureText(failure)};
        }
        if (type == LDAP_RES_SEARCH_ENTRY) {
            const LdapEntry entry = entryOf(m_ld, msg, m_config);
            // The entry holds copies, so the message can be freed before the callback runs and
            // does not leak if that throws.
            ldap_msgfree(msg);
            if (!onEntry(entry)) {
                // The caller has enough: the rest of the answer is given up, and the outcome looks
                // like a size limit reached at the server.
                ldap_abandon_ext(m_ld, msgid, nullptr, nullptr);
                return {LDAP_SIZELIMIT_EXCEEDED,
                        QString::fromUtf8(ldap_err2string(LDAP_SIZELIMIT_EXCEEDED))};
            }
            continue;
        }
        if (type == LDAP_RES_SEARCH_RESULT) {
            int code = LDAP_SUCCESS;
            char* diagnostic = nullptr;
            ldap_parse_result(m_ld, msg, &code, nullptr, &diagnostic, nullptr, nullptr, 1);
            QString description = QString::fromUtf8(ldap_err2string(code));
            if (diagnostic && *diagnostic)
                description += QStringLiteral(" (") + QString::fromUtf8(diagnostic) + u')';
            ldap_memfree(diagnostic);
            return {code, description};
        }
        ldap_msgfree(msg); // references and intermediate answers are not followed
    }
}

// May be called repeatedly and without a connection: the destructor, open and the error paths all
// rely on that.
void LdapClient::disconnect() {
    const QuietPipe quiet;
    // the socket is closed by the unbind: nobody may shut it down afterwards
    if (m_abort)
        m_abort->clearWakeAction();
    if (m_ld)
        ldap_unbind_ext_s(m_ld, nullptr, nullptr);
    m_ld = nullptr;
}

// Appends the diagnostic text stored in the handle, if there is any. Call it before the handle is
// released and before another operation replaces that text.
QString LdapClient::failureText(int code) const {
    QString text = QString::fromUtf8(ldap_err2string(code));
    char* diagnostic = nullptr;
    if (m_ld &&
        ldap_get_option(m_ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS &&
        diagnostic) {
        if (*diagnostic)
            text += QStringLiteral(" (") + QString::fromUtf8(diagnostic) + u')';
        ldap_memfree(diagnostic);
    }
    return text;
}

} // namespace qvn
