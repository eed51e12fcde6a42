/*
 * Runs the LDAP phonebook against slapd processes and checks hits, failure texts and log lines.
 * The search cases go one way: a map of overrides becomes a QVNLdap row, settingsOf reads it back
 * as settings, search asks the directory and puts the answer into the Phonebook table in memory,
 * and the test compares the rows or the failure. Certificate cases first make keys and
 * certificates in a temporary folder and start a slapd of their own on them. Later cases drive the
 * search over several connections, the check window and its log. init gives each case a new
 * fixture and phonebook table.
 */
#include "DataModuleFixture.h"
#include "HostileDirectory.h"
#include "KeepPicture.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"
#include "data/DbConnection.h"
#include "phonebooks/CheckLog.h"
#include "phonebooks/OutsidePhonebooks.h"
#include "phonebooks/PhonebookHits.h"
#include "phonebooks/ldap/LdapDefaults.h"
#include "phonebooks/ldap/LdapFilter.h"
#include "phonebooks/ldap/LdapPhonebook.h"
#include "phonebooks/ldap/TDFLdapChk.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

namespace {

// Certificates for a slapd of the test's own, made with openssl in a folder: certification
// authorities, and server certificates with the dates, names and issuer a case needs.
class CertificateLab {
public:
    // The folder has to exist already and stay until the lab is done, since openssl writes into
    // it. A certificate called "ca" is the pair ca.pem and ca.key there.
    explicit CertificateLab(const QString& folder)
        : m_dir(folder) {}

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The common name is the file name, so a failure that names the issuer can be matched as
    // "(ca)". -nodes leaves the key without a password; otherwise openssl would stop to ask for
    // one.
    void authority(const QString& name) {
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name,
             "-keyout", path(name + ".key"), "-out", path(name + ".pem")});
    }
    void selfSigned(const QString& name, const QString& cn) {
        run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + cn,
             "-addext", "subjectAltName=DNS:" + cn + ",IP:127.0.0.1", "-keyout",
             path(name + ".key"), "-out", path(name + ".pem")});
    }
    // A server certificate from `ca` for `names`, valid from `start` to `end` (YYMMDD...Z).
    void issued(const QString& name, const QString& ca, const QString& names,
                const QString& start = QString(), const QString& end = QString(),
                const QString& cn = "server") {
        // Made in two steps: req writes the key and a signing request, ca signs the request. The
        // ca command takes a start and an end date, so a certificate can have expired long ago;
        // the -days of the other helpers counts from now.
        run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + cn, "-keyout",
             path(name + ".key"), "-out", path(name + ".csr")});
        // The configuration is written again for each certificate because it carries that
        // certificate's alternative names. The authority's index and serial files are left as they
        // are.
        QFile config(path(ca + ".cnf"));
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // "commonName = supplied" makes openssl refuse a request without a common name, which `cn`
        // provides. The section [names] is the one that -extensions selects below. The six values
        // go into a single arg call, so a percent sign in a path is not taken for a place marker.
        config.write(QStringLiteral("[ca]\ndefault_ca = lab\n[lab]\ndatabase = %1\n"
                                    "new_certs_dir = %2\ncertificate = %3\nprivate_key = %4\n"
                                    "default_md = sha256\npolicy = any\nserial = %5\n"
                                    "default_days = 2\ncopy_extensions = copy\n"
                                    "[any]\ncommonName = supplied\n[names]\n"
                                    "subjectAltName = %6\n")
                         .arg(path(ca + ".index"), m_dir.path(), path(ca + ".pem"),
                              path(ca + ".key"), path(ca + ".serial"), names)
                         .toUtf8());
        config.close();
        // openssl ca records what it has issued in the index and takes the next number from the
        // serial file. Both have to exist before the first signature and be kept for later ones,
        // so they are made once per authority: an empty index, and 01 as the first serial number.
        if (!QFile::exists(path(ca + ".index"))) {
            QFile index(path(ca + ".index"));
            QVERIFY(index.open(QIODevice::WriteOnly));
            QFile serial(path(ca + ".serial"));
            QVERIFY(serial.open(QIODevice::WriteOnly));
            serial.write("01\n");
        }
        // -batch signs without asking for confirmation; nobody is there to answer.
        QStringList args{"ca",          "-batch",
                         "-config",     path(ca + ".cnf"),
                         "-extensions", "names",
                         "-in",         path(name + ".csr"),
                         "-out",        path(name + ".pem")};
        // Only `start` is tested, so a caller that passes it has to pass `end` as well. Without
        // dates default_days applies and the certificate is valid for two days from now.
        if (!start.isEmpty())
            args << "-startdate" << start << "-enddate" << end;
        run(args);
    }

private:
    void run(const QStringList& args) {
        QProcess openssl;
        openssl.start("openssl", args);
        // This fails when openssl cannot be started as well as when it takes longer than 30
        // seconds. QVERIFY returns from this function only: the case is marked as failed, but the
        // caller goes on to its next line.
        QVERIFY(openssl.waitForFinished(30000));
        QVERIFY2(openssl.exitCode() == 0, openssl.readAllStandardError().constData());
    }

    QDir m_dir;
};

// A slapd of the service script on certificates of the test's choice; with `clientCa` it
// lets in only clients with a certificate from that authority.
class OwnSlapd {
public:
    OwnSlapd(const QString& folder, const QString& serverPem, const QString& serverKey,
             const QString& clientCa = QString())
        : m_state(folder + "/state") {
        QDir().mkpath(m_state);
        // QFile::copy does not replace an existing file, so each OwnSlapd needs a folder without
        // the state of an earlier one. The tests give each its own QTemporaryDir.
        QFile::copy(serverPem, m_state + "/server.pem");
        QFile::copy(serverKey, m_state + "/server.key");
        // Without a client authority the server's own certificate takes this place, so ca.pem is
        // there in both cases.
        QFile::copy(clientCa.isEmpty() ? serverPem : clientCa, m_state + "/ca.pem");
        // Opening the file for writing is enough to create it, empty; the temporary QFile closes
        // it again at the end of the statement.
        if (!clientCa.isEmpty())
            QFile(m_state + "/verify-client").open(QIODevice::WriteOnly);
        // a port found free may be taken by another test's server before slapd binds it, and
        // the port of the previous case's slapd waits out its closed connections: the start
        // fails without writing its ports, and is tried again on ports the system hands out
        for (int attempt = 0; attempt < 3 && ldapsPort <= 0; ++attempt) {
            // The env file of an earlier attempt is removed first, so a port read below can only
            // come from this start. The database folder goes too, so that each attempt begins
            // without one.
            QFile::remove(folder + "/env");
            QDir(m_state + "/db").removeRecursively();
            m_ports = {freePort(), freePort()};
            run("start");
            // The env file lies beside the state folder, not in it. "export QVN_LDAPS_PORT=" has
            // 22 characters, so mid(22) leaves the number: a line ending in "=6360" gives 6360.
            // Without the file or the line ldapsPort stays 0 and the loop tries again, three times
            // at most.
            QFile env(folder + "/env");
            if (env.open(QIODevice::ReadOnly))
                for (const QByteArray& line : env.readAll().split('\n'))
                    if (line.startsWith("export QVN_LDAPS_PORT="))
                        ldapsPort = line.mid(22).toInt();
        }
    }
    // Stopping needs the state folder, so a test declares its QTemporaryDir before the OwnSlapd:
    // locals are destroyed in reverse order, and slapd ends before its folder is removed.
    ~OwnSlapd() { run("stop"); }

    // Stays 0 if no attempt succeeded. A constructor cannot return a failure, so the tests check
    // this for a value above 0 before they connect.
    int ldapsPort = 0;

private:
    void run(const char* command) {
        QProcess script;
        // The two ports are added to the test's own environment rather than replacing it, so the
        // script still has PATH and the rest. Whether a start worked is read from the env file,
        // not from the script's exit code.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QVN_LDAP_PORT", QString::number(m_ports.first));
        env.insert("QVN_LDAPS_PORT", QString::number(m_ports.second));
        script.setProcessEnvironment(env);
        script.start(QStringLiteral(QUORVIN_SOURCE_DIR "/scripts/services.d/ldap"),
                     {QString::fromLatin1(command), m_state});
        script.waitForFinished(30000);
    }

    // A port nothing uses now, as the system picks one for a listening socket.
    static int freePort() {
        // listen without a port number makes the system choose one. The probe closes when the
        // function returns, so the number is a good guess and not a reservation. If listening
        // fails the result is 0.
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
    }

    QString m_state;
    QPair<int, int> m_ports;
};

} // namespace

// The LDAP phonebook against the slapd of scripts/services: filter, mapping, binds, the TLS
// start modes, proxies, timeouts and the search over all active connections.
class TstLdapPhonebook : public QObject {
    Q_OBJECT

    PhonebookServers servers = PhonebookServers::fromEnvironment();
    // Replaced before each case, so a reference taken from programData or memory is good for that
    // case only.
    std::unique_ptr<DataModuleFixture> fixture;

    DbConnection& programData() { return fixture->dm.DatabasePD(); }
    DbConnection& memory() { return fixture->dm.Memory(); }

    // Writes the service's connection as a row named "Firma", with `overrides` replacing the
    // entries of the same name, and reads it back by its ID, so the settings pass through the
    // database as stored ones do. Each call leaves one more row in QVNLdap, which counts in tests
    // that search over the active connections.
    LdapSettings settingsOf(const QVariantMap& overrides = {}) {
        QVariantMap values = servers.ldapConnection(QStringLiteral("Firma"));
        values.insert(overrides);
        const int id = insertConnection(programData(), "QVNLdap", values);
        QSqlQuery q = programData().select("SELECT * FROM QVNLdap WHERE ID = :ID", {{"ID", id}});
        // A query stands before its first row, so without next() the record would carry no values.
        q.next();
        return LdapSettings::fromRecord(q.record(), nullptr);
    }

    // Searches one connection; the rows of Memory.Phonebook afterwards, or the failure.
    QStringList search(const LdapSettings& s, const QString& text, QString* failure = nullptr) {
        // searchOnce only returns an answer; appendTo is what brings its hits into the table. A
        // failed answer goes the same way, and the tests expect no rows from it. The table is not
        // emptied here, so a second search whose rows are counted needs createPhonebookTable in
        // between if the first one found something.
        SearchAbort abort;
        const SourceAnswer answer = LdapPhonebook::searchOnce(s, text, abort);
        if (failure)
            *failure = answer.failure;
        PhonebookHits hits(memory());
        LdapPhonebook::appendTo(hits, s, answer);
        return phonebookRows(memory(), "Source, Name, Vorname, Arbeit, Mobil, Titel");
    }

    // Searches for "Berg" over `values`: with no `failure` expected Berg alone is found, else the
    // search fails naming `failure` and finds nothing.
    void findsBergOrFails(const QVariantMap& values, const QString& failure) {
        // `failure` is compared as a part of the text, so a data row needs only the words that
        // matter. When success is expected the text is checked before the row count, so a
        // connection that broke is reported with its reason and not as "0 rows".
        QString why;
        const QStringList rows = search(settingsOf(values), "Berg", &why);
        if (failure.isEmpty()) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QCOMPARE(rows.size(), 1);
        } else {
            QVERIFY2(why.contains(failure), qPrintable(why));
            QVERIFY(rows.isEmpty());
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // QSKIP in initTestCase skips the whole class, including the filter test, which would not
        // need a server.
        if (!servers.hasLdap())
            QSKIP("no slapd service (QVN_LDAP_PORT)");
    }

    void init() {
        // init runs before each data row and not just once per test function, so connections and
        // hits of one row cannot reach the next.
        fixture = std::make_unique<DataModuleFixture>();
        QVERIFY(fixture->open());
        createPhonebookTable(memory());
    }

    void filterTakesTheTextOnlyAsValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        // The text takes the place of both markers, while the stars around them belong to the
        // template and stay: sn has to begin with 0221, telephoneNumber has to contain it.
        QTest::newRow("digits") << "0221"
                                << "(|(sn=0221*)(telephoneNumber=*0221*))";
        // The characters with a meaning in a filter become a backslash and their hex code: * is
        // \2A, ( is \28, ) is \29. So "*)(uid=*" turns into "\2A\29\28uid=\2A", and the expected
        // filter still has exactly its two conditions.
        QTest::newRow("widening") << "*)(uid=*"
                                  << "(|(sn=\\2A\\29\\28uid=\\2A*)"
                                     "(telephoneNumber=*\\2A\\29\\28uid=\\2A*))";
        // The backslash begins an escape in a filter, so it has to be escaped itself: "a\b"
        // becomes "a\5Cb".
        QTest::newRow("backslash") << "a\\b"
                                   << "(|(sn=a\\5Cb*)(telephoneNumber=*a\\5Cb*))";
        // With an empty text the template itself is the value searched for. It is escaped like
        // other text, and the :SearchString inside the inserted copy is not replaced again.
        QTest::newRow("empty text is the filter itself")
            << ""
            << "(|(sn=\\28|\\28sn=:SearchString\\2A\\29\\28telephoneNumber=\\2A:SearchString"
               "\\2A\\29\\29*)(telephoneNumber=*\\28|\\28sn=:SearchString\\2A\\29"
               "\\28telephoneNumber=\\2A:SearchString\\2A\\29\\29*))";
    }
    void filterTakesTheTextOnlyAsValue() {
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QCOMPARE(ldapfilter::searchFilter("(|(sn=:SearchString*)(telephoneNumber=*:SearchString*))",
                                          text),
                 filter);
    }

    void hitsCarryTheConnectionNameAndMappedFields() {
        // The columns are Source, Name, Vorname, Arbeit, Mobil and Titel; Source is the
        // connection's name, "Firma" from settingsOf, and not the host.
        QCOMPARE(search(settingsOf(), "Berg"),
                 QStringList{"Firma|Berg|Anna|0221 4711|0171 1234567|Dr."});
        // the initial filter finds numbers anywhere, the directory ignores blanks and hyphens
        createPhonebookTable(memory());
        QCOMPARE(search(settingsOf(), "0221").size(), 3);
    }

    void searchTextCannotChangeTheFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        // Put in unescaped, this text would close the sn condition and add "(sn=*)", which matches
        // each entry that has a surname. As a plain value it matches nobody.
        QTest::newRow("widening text finds nothing") << "*)(sn=*" << QStringList{};
        QTest::newRow("star alone is a value") << "*" << QStringList{};
        // The opposite check: an entry whose name holds these characters is still found, so
        // escaping does not change what the directory compares.
        QTest::newRow("name with * ( and \\")
            << "Stern*(Klammer)\\Strich" << QStringList{"Firma|Stern*(Klammer)\\Strich|||"};
    }
    void searchTextCannotChangeTheFilter() {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        search(settingsOf(), text);
        QCOMPARE(phonebookRows(memory(), "Source, Name, Vorname, Mobil, Titel"), names);
    }

    void mappingIgnoresWhatItDoesNotPair_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QString>("row");
        // Line n of the attributes belongs to line n of the fields: sn goes to Name and givenName
        // to Vorname. telephoneNumber is the third line, there is no third field, and so Arbeit
        // stays empty although the entry has a number.
        QTest::newRow("attribute without field line") << "sn\ngivenName\ntelephoneNumber"
                                                      << "Name\nVorname"
                                                      << "Firma|Berg|Anna|||";
        // The attributes are spelled differently from the other rows but have to give the same
        // names.
        QTest::newRow("attribute names ignore case") << "SN\ngivenname"
                                                     << "Name\nVorname"
                                                     << "Firma|Berg|Anna|||";
        // The second line is not a field of Phonebook, so the number it is paired with is left
        // out, and the pair sn and Name still arrives. Vorname is empty because givenName is not
        // among the attributes.
        QTest::newRow("no field of the table") << "sn\ntelephoneNumber"
                                               << "Name\nArbeit) VALUES (1); --"
                                               << "Firma|Berg||||";
    }
    void mappingIgnoresWhatItDoesNotPair() {
        QFETCH(QString, attributes);
        QFETCH(QString, fields);
        QFETCH(QString, row);
        const QStringList rows =
            search(settingsOf({{"Attributes", attributes}, {"AssignedFields", fields}}), "Berg");
        QCOMPARE(rows, QStringList{row});
    }

    void simpleBindSeesWhatAnonymousDoesNot() {
        const QVariantMap base{{"DN", "ou=intern," + servers.ldapBase}};
        // The same base and text are searched first without and then with a log-in, so the bind is
        // the only difference. The first search finds nothing, so the table needs no clearing
        // before the second one is counted.
        QVERIFY(search(settingsOf(base), "Intern").isEmpty());
        QVariantMap bound = base;
        bound.insert({{"AuthMechanism", "amSimple"},
                      {"Username", servers.ldapUser},
                      {"Passwort", servers.ldapPassword}});
        QCOMPARE(search(settingsOf(bound), "Intern").size(), 1);

        // A wrong password has to end in a failure with the server's reason. Going on anonymously
        // would give an empty result that looks like "no such entry".
        bound["Passwort"] = "falsch";
        QString failure;
        search(settingsOf(bound), "Intern", &failure);
        QVERIFY2(failure.startsWith("Anmeldung abgelehnt: Invalid credentials"),
                 qPrintable(failure));
    }

    void missingSaslMechanismIsNamed() {
        QString failure;
        // The stored value is "amKerbers", but the failure has to name the mechanism as SASL calls
        // it, GSSAPI, and say that it is not available.
        search(settingsOf({{"AuthMechanism", "amKerbers"}, {"Username", "x"}}), "Berg", &failure);
        QVERIFY2(failure.contains("GSSAPI") && failure.contains("nicht verfügbar"),
                 qPrintable(failure));
    }

    void tlsStartModes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("ldapsPort");
        QTest::addColumn<QString>("storeType");
        QTest::addColumn<bool>("noVerify");
        QTest::addColumn<QString>("failure"); // empty: the search finds Berg
        QTest::newRow("StartTLS, test CA") << "Explicit" << false << "PEMKeyFile" << false << "";
        QTest::newRow("LDAPS, test CA") << "Implicit" << true << "PEMKeyFile" << false << "";
        // The mode does not say which kind of TLS to use; on this port the search has to succeed
        // without the user choosing "Implicit".
        QTest::newRow("automatic on the LDAPS port")
            << "Automatic" << true << "PEMKeyFile" << false << "";
        // The test authority is not one of the system's, so its server is refused. SSLCertStore
        // still holds the path of that authority's file, which shows that the path has no effect
        // with the store type "User".
        QTest::newRow("LDAPS, system CAs only")
            << "Implicit" << true << "User" << false << "TLS-Verbindung";
        QTest::newRow("StartTLS, system CAs only")
            << "Explicit" << false << "User" << false << "TLS-Verbindung";
        // Differs from the refused LDAPS row only in the switch that skips the check, so the
        // switch alone turns the failure into a hit.
        QTest::newRow("LDAPS unchecked") << "Implicit" << true << "User" << true << "";
        // A store type that cannot be read here ends the connection with a message; it is not
        // quietly replaced by the system's authorities, even though the path next to it names a
        // usable file.
        QTest::newRow("store type without meaning here")
            << "Explicit" << false << "JKSFile" << false << "nicht verfügbar";
        // This port expects a TLS handshake from the first byte, while "Explicit" begins with a
        // plain LDAP request. The message has to name StartTLS as the step that failed.
        QTest::newRow("StartTLS against the LDAPS port")
            << "Explicit" << true << "PEMKeyFile" << false << "StartTLS fehlgeschlagen";
    }
    void tlsStartModes() {
        QFETCH(QString, mode);
        QFETCH(bool, ldapsPort);
        QFETCH(QString, storeType);
        QFETCH(bool, noVerify);
        QFETCH(QString, failure);
        // "T" and "F" are how the table stores a switch. The timeout of two seconds keeps a case
        // without an answer short.
        findsBergOrFails(
            {{"SSLStartMode", mode},
             {"Port", QString::number(ldapsPort ? servers.ldapsPort : servers.ldapPort)},
             {"SSLCertStoreType", storeType},
             {"SSLCertStore", servers.ldapCa},
             {"SSLNichtPruefen", noVerify ? "T" : "F"},
             {"Timeout", 2}},
            failure);
    }

    // The connection's settings string reaches libldap only through the names it knows; any
    // other name or value is refused by name, none is ignored, none can name a file.
    void configSettingsActOrAreRefused_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("ldaps");
        QTest::addColumn<QString>("failure"); // empty: the search finds Berg
        QTest::newRow("default") << "CodePage=65001" << false << "";
        // Both separators are used in one string, the semicolon and the line break. It runs over
        // LDAPS because a lowest TLS version means nothing on a plain connection.
        QTest::newRow("several, any case")
            << "codepage=65001; DEREF=always\nTLS_PROTOCOL_MIN=1.2" << true << "";
        // A GnuTLS priority string that takes away all protocol versions, so no handshake can
        // succeed. The failure is the proof that the value reached the TLS library; a setting that
        // was dropped would let the search find Berg.
        QTest::newRow("cipher suite acts") << "TLS_CIPHER_SUITE=NORMAL:-VERS-ALL" << true << "TLS";
        QTest::newRow("code page without support")
            << "CodePage=1252" << false << "CodePage 1252 wird nicht unterstützt";
        // The first setting is valid and the second is not: one unknown name is enough to refuse
        // the whole connection.
        QTest::newRow("unknown name")
            << "CodePage=65001;Proxy=x" << false << "\"Proxy\" ist unbekannt";
        QTest::newRow("no file from the settings")
            << "TLS_CACERT=/etc/passwd" << true << "\"TLS_CACERT\" ist unbekannt";
        QTest::newRow("bad value") << "DEREF=oft" << false << "DEREF kennt \"oft\" nicht";
    }
    void configSettingsActOrAreRefused() {
        QFETCH(QString, settings);
        QFETCH(bool, ldaps);
        QFETCH(QString, failure);
        QVariantMap values{{"Settings", settings}, {"Timeout", 3}};
        // Only these rows switch to LDAPS with the test authority; the others keep the start mode
        // and port of the service's connection.
        if (ldaps)
            values.insert({{"SSLStartMode", "Implicit"},
                           {"Port", QString::number(servers.ldapsPort)},
                           {"SSLCertStoreType", "PEMKeyFile"},
                           {"SSLCertStore", servers.ldapCa}});
        findsBergOrFails(values, failure);
    }

    void certificateFailureNamesTheReason_data() {
        QTest::addColumn<QString>("server"); // the certificate slapd shows
        QTest::addColumn<QString>("trusted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("expired") << "expired"
                                 << "ca"
                                 << "ist abgelaufen (am 02.01.2020)";
        // The server's certificate is in order and issued by "ca", but the client trusts only
        // "other". The name in brackets is the issuer the client could not find.
        QTest::newRow("unknown CA") << "good"
                                    << "other"
                                    << "unbekannten Zertifizierungsstelle (ca)";
        QTest::newRow("host name mismatch") << "elsewhere"
                                            << "ca"
                                            << "nicht für 127.0.0.1 ausgestellt";
        QTest::newRow("self-signed") << "self"
                                     << "ca"
                                     << "selbst signiert";
    }
    void certificateFailureNamesTheReason() {
        QFETCH(QString, server);
        QFETCH(QString, trusted);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        CertificateLab lab(dir.path());
        lab.authority("ca");
        lab.authority("other");
        // Each certificate has a single defect, so only one reason can be reported: the expired
        // one carries the right address, the one for another host has valid dates and a trusted
        // issuer, and the self-signed one names 127.0.0.1. The last branch makes a faultless
        // certificate for the row where the client trusts the wrong authority.
        if (server == "expired")
            lab.issued(server, "ca", "IP:127.0.0.1", "20200101000000Z", "20200102000000Z");
        else if (server == "elsewhere")
            lab.issued(server, "ca", "DNS:anderer.test");
        else if (server == "self")
            lab.selfSigned(server, "localhost");
        else
            lab.issued(server, "ca", "IP:127.0.0.1");
        QFile::copy(lab.path(trusted + ".pem"), lab.path("trusted.pem"));
        OwnSlapd slapd(dir.path(), lab.path(server + ".pem"), lab.path(server + ".key"));
        QVERIFY(slapd.ldapsPort > 0);
        QString why;
        search(settingsOf({{"SSLStartMode", "Implicit"},
                           {"Port", QString::number(slapd.ldapsPort)},
                           {"SSLCertStoreType", "PEMKeyFile"},
                           {"SSLCertStore", lab.path("trusted.pem")},
                           {"Timeout", 3}}),
               "Berg", &why);
        // The message needs both parts: that the TLS connection failed, and why. The general part
        // alone would leave the user without a hint as to what to change.
        QVERIFY2(why.contains("TLS-Verbindung") && why.contains(reason), qPrintable(why));
    }

    // The client certificate of a store holding several is the one of the connection's
    // subject, with the key that belongs to it; the server lets in only "Anwender Eins".
    void clientCertificateBySubject_data() {
        QTest::addColumn<QString>("storeType");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("failure"); // empty: the search finds Berg
        QTest::newRow("PEM, by common name") << "PEMKeyFile"
                                             << "Anwender Eins"
                                             << "";
        // The subject may also be written as attribute and value, with blanks around the equals
        // sign and in another case than in the certificate.
        QTest::newRow("PEM, by subject") << "PEMKeyFile"
                                         << "cn = anwender eins"
                                         << "";
        // This certificate is found and sent, but it is self-signed and not from the authority
        // slapd asks for. The refusal comes from the server, so the client sees only a lost
        // connection.
        QTest::newRow("PEM, the other one") << "PEMKeyFile"
                                            << "Anwender Zwei"
                                            << "Can't contact LDAP server";
        // Without a match the search fails by itself and names the subject; it neither takes
        // another certificate of the file nor connects without one.
        QTest::newRow("PEM, none") << "PEMKeyFile"
                                   << "Niemand"
                                   << "Kein Zertifikat mit dem Subject \"Niemand\"";
        QTest::newRow("PKCS#12, the one with the key") << "PFXFile"
                                                       << "Anwender Eins"
                                                       << "";
        // store.p12 holds this certificate without its key. It can be found by its subject but not
        // used, and the message has to say that something is missing in the file.
        QTest::newRow("PKCS#12, one without key") << "PFXFile"
                                                  << "Anwender Zwei"
                                                  << "fehlt in";
    }
    void clientCertificateBySubject() {
        QFETCH(QString, storeType);
        QFETCH(QString, subject);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        CertificateLab lab(dir.path());
        // Two authorities, one for the server and one for the clients: the client trusts the
        // server through "ca", slapd trusts the client through "clientca". Neither can stand in
        // for the other.
        lab.authority("ca");
        lab.authority("clientca");
        lab.issued("server", "ca", "IP:127.0.0.1");
        lab.issued("eins", "clientca", "DNS:eins.test", {}, {}, "Anwender Eins");
        lab.selfSigned("zwei", "Anwender Zwei");
        // Writes the named files one after the other into a new one; PEM blocks can simply follow
        // each other. A QVERIFY that fails in here leaves the lambda and not the test function.
        const auto joined = [&](const QString& name, const QStringList& parts) {
            QFile out(lab.path(name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            for (const QString& part : parts) {
                QFile f(lab.path(part));
                QVERIFY(f.open(QIODevice::ReadOnly));
                out.write(f.readAll());
            }
        };
        // the other certificate and its key first: the file's order chooses nothing
        joined("store.pem", {"zwei.pem", "zwei.key", "eins.pem", "eins.key", "ca.pem"});
        // The certificates that go into the PKCS#12 file besides the user's own. ca.pem is among
        // them because the same store also has to vouch for the server; zwei.key is left out on
        // purpose.
        joined("others.pem", {"zwei.pem", "ca.pem"});
        QProcess openssl;
        openssl.start("openssl", {"pkcs12", "-export", "-in", lab.path("eins.pem"), "-inkey",
                                  lab.path("eins.key"), "-certfile", lab.path("others.pem"),
                                  "-passout", "pass:geheim", "-out", lab.path("store.p12")});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        // With the client authority as fourth argument slapd asks for a certificate, so finding
        // Berg proves that the right one was sent together with its key.
        OwnSlapd slapd(dir.path(), lab.path("server.pem"), lab.path("server.key"),
                       lab.path("clientca.pem"));
        QVERIFY(slapd.ldapsPort > 0);
        const bool pfx = storeType == "PFXFile";
        // The PEM store has no password because its keys were made with -nodes; the PKCS#12 file
        // was exported with "geheim".
        findsBergOrFails({{"SSLStartMode", "Implicit"},
                          {"Port", QString::number(slapd.ldapsPort)},
                          {"SSLCertStoreType", storeType},
                          {"SSLCertStore", lab.path(pfx ? "store.p12" : "store.pem")},
                          {"SSLCertStorePassword", pfx ? "geheim" : ""},
                          {"SSLCertSubject", subject},
                          {"Timeout", 3}},
                         failure);
    }

    // The trusted authorities taken from a PKCS#12 file that also holds the user's own key;
    // a wrong password is named, never taken for an empty store.
    void pkcs12StoreWithPassword_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure"); // empty: the search finds Berg
        QTest::newRow("right password") << "geheim"
                                        << "";
        QTest::newRow("wrong password") << "falsch"
                                        << "kann nicht geöffnet werden (Passwort?)";
    }
    void pkcs12StoreWithPassword() {
        QFETCH(QString, password);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        CertificateLab lab(dir.path());
        lab.selfSigned("user", "Anwender");
        QProcess openssl;
        // The service's authority is put in with -certfile, next to a user certificate that has
        // nothing to do with the server. The search can succeed only if the authority is picked
        // out of this file.
        openssl.start("openssl", {"pkcs12", "-export", "-in", lab.path("user.pem"), "-inkey",
                                  lab.path("user.key"), "-certfile", servers.ldapCa, "-passout",
                                  "pass:geheim", "-out", lab.path("store.p12")});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        // No SSLCertSubject is given, and the service's own slapd is used, since this test is
        // about trusting the server and not about a client certificate.
        findsBergOrFails({{"SSLStartMode", "Implicit"},
                          {"Port", QString::number(servers.ldapsPort)},
                          {"SSLCertStoreType", "PFXFile"},
                          {"SSLCertStore", lab.path("store.p12")},
                          {"SSLCertStorePassword", password},
                          {"Timeout", 3}},
                         failure);
    }

    void proxies_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("failure");
        const PhonebookServers s = PhonebookServers::fromEnvironment();
        QTest::newRow("SOCKS 5 with log-in") << "fwSOCKS5" << s.socks5Port << s.proxyPassword << "";
        QTest::newRow("SOCKS 5, wrong password") << "fwSOCKS5" << s.socks5Port << "falsch"
                                                 << "Anmeldung abgelehnt";
        QTest::newRow("SOCKS 4") << "fwSOCKS4" << s.socks4Port << ""
                                 << "";
        QTest::newRow("HTTP tunnel with log-in")
            << "fwTunnel" << s.httpProxyPort << s.proxyPassword << "";
        QTest::newRow("HTTP tunnel, wrong password") << "fwTunnel" << s.httpProxyPort << "falsch"
                                                     << "gültige Anmeldung";
    }
    void proxies() {
        // The proxies are services of their own, so their absence skips this test alone and leaves
        // the others running.
        if (!servers.hasProxies())
            QSKIP("no proxy services (QVN_SOCKS5_PORT)");
        QFETCH(QString, type);
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(QString, failure);
        QString why;
        // The log-in belongs to the proxy and not to the directory. The user name is also sent in
        // for SOCKS 4, where the data row leaves the password empty.
        const QStringList rows = search(settingsOf({{"FwHost", "127.0.0.1"},
                                                    {"FwPort", QString::number(port)},
                                                    {"FwTyp", type},
                                                    {"FwUsername", servers.proxyUser},
                                                    {"FwPasswort", password}}),
                                        "Berg", &why);
        // The wrong passwords have to be reported in the proxy's own terms, with a different text
        // for SOCKS 5 and for the HTTP tunnel.
        if (failure.isEmpty())
            QCOMPARE(rows.size(), 1);
        else
            QVERIFY2(why.contains(failure), qPrintable(why));
    }

    void searchOverAllActiveConnections() {
        // Stands for a server that takes the connection and says nothing. With a timeout of one
        // second it fails while the other active connection delivers its hit.
        HostileDirectory silent(HostileDirectory::Behaviour::Silent);
        insertConnection(programData(), "QVNLdap",
                         {{"Aktiv", 1},
                          {"ConnectionName", "Stumm"},
                          {"Host", "127.0.0.1"},
                          {"Port", QString::number(silent.port())},
                          {"Timeout", 1}});
        // Points to the same directory as the active connection below, so if it were asked, Berg
        // would turn up a second time under the source "Ruhend".
        QVariantMap inactive = servers.ldapConnection("Ruhend");
        inactive["Aktiv"] = 0;
        insertConnection(programData(), "QVNLdap", inactive);
        insertConnection(programData(), "QVNLdap", servers.ldapConnection("Verzeichnis"));

        OutsidePhonebooks connectors(programData(), fixture->dm.Database(), memory(), nullptr);
        const SearchRun run = searchOutside(connectors, "Berg");
        // One failure for two active connections: a server that times out is reported with its
        // name and does not keep back the hits of the others.
        QCOMPARE(run.outcome.failures.size(), 1);
        QCOMPARE(run.outcome.failures.first().source, QString("Stumm"));
        QVERIFY2(run.outcome.failures.first().reason.startsWith("Zeitüberschreitung"),
                 qPrintable(run.outcome.failures.first().reason));
        QCOMPARE(phonebookRows(memory()), QStringList{"Verzeichnis|Berg|0221 4711"});
        // the silent one's second of waiting passed with the event loop running
        QVERIFY2(run.ticks >= 5, qPrintable(QString::number(run.ticks)));
    }

    // While the check window is shown, the phonebook search asks only the connection it checks
    // (inactive here, its filter not yet saved) and logs there; closed, every active one.
    void checkWindowNarrowsThePhonebookSearch() {
        ScriptedPrompter prompter;
        insertConnection(programData(), "QVNLdap", servers.ldapConnection("Aktiv"));
        // Stored as inactive, so the ordinary search would pass it over. The filter is changed
        // only in this copy and not in the table, so a hit logged by the window comes from the
        // settings it was given and not from the row.
        LdapSettings checked = settingsOf({{"Aktiv", 0}, {"ConnectionName", "Geprüft"}});
        checked.filter = "(sn=:SearchString)";
        // The window gets a function and not the settings themselves; the lambda holds its own
        // copy, so it does not depend on the local variable.
        TDFLdapChk check(memory(), [checked] { return checked; });
        check.show();
        OutsidePhonebooks connectors(programData(), fixture->dm.Database(), memory(), nullptr);
        // Both connections lead to the same directory and both could find Kolb. The source of the
        // single row tells which of them was asked.
        SearchRun run = searchOutside(connectors, "Kolb");
        QVERIFY(run.finished);
        QCOMPARE(phonebookRows(memory()), QStringList{"Geprüft|Kolb|0-0221123"});
        // QTRY_VERIFY goes on handling events until the line is there or its time is up, so the
        // log may be filled after the search has returned.
        QTRY_VERIFY(check.LdapMemoResult->toPlainText().contains(" SearchResult: 1: cn="));
        QVERIFY(check.LdapMemoResult->toPlainText().contains(" Connection: Geprüft"));
        keepPicture(&check, "TDFLdapChk-Telefonbuchsuche");

        check.close();
        // Without a new table the row from "Geprüft" would still be there and the comparison below
        // would see two hits.
        createPhonebookTable(memory());
        // The same connectors object is used again, so whether a check window is open has to be
        // looked up at each search and not once at construction.
        run = searchOutside(connectors, "Kolb");
        QCOMPARE(phonebookRows(memory()), QStringList{"Aktiv|Kolb|0-0221123"});
        QVERIFY(!check.LdapMemoResult->toPlainText().contains(" Connection: Aktiv"));
    }

    // "Connect" of the check window to an LDAPS server that never answers: the window goes on
    // handling its events, and the step ends at the connection's timeout with the reason.
    void checkWindowConnectsOffTheGuiThread() {
        ScriptedPrompter prompter;
        HostileDirectory silent(HostileDirectory::Behaviour::Silent);
        // "Implicit" makes the client begin with a TLS handshake, so the wait that has to be cut
        // short lies in the handshake and not in an LDAP request.
        const LdapSettings s = settingsOf({{"Port", QString::number(silent.port())},
                                           {"SSLStartMode", "Implicit"},
                                           {"Timeout", 1}});
        TDFLdapChk check(memory(), [s] { return s; });
        check.show();
        int ticks = 0;
        QTimer ticker;
        // Counts how often the event loop gets its turn. At 50 ms a wait of one second leaves room
        // for about 20 ticks; asking for 5 allows for a busy machine, while a blocked thread would
        // give 0.
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        // click() returns only when the step has ended, so the ticks counted by then fell into the
        // wait itself.
        check.ButConnect->click();
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        // Exactly one message reaches the user; the prompter keeps its text, so no dialog waits
        // for a click. The log has to carry the same reason together with its code.
        QCOMPARE(prompter.texts().size(), 1);
        QVERIFY2(prompter.texts().first().startsWith("Zeitüberschreitung"),
                 qPrintable(prompter.texts().first()));
        QVERIFY(check.LdapMemoResult->toPlainText().contains(" Error: [-5] Zeitüberschreitung"));
        // After the failure the window has to be ready for another attempt: the button is enabled
        // again and no half-open connection is kept.
        QVERIFY(check.ButConnect->isEnabled());
        QVERIFY(!check.phonebook().isConnected());
    }

    void postProcessingRunsOnThisConnectionsHits() {
        const LdapSettings s =
            settingsOf({{"SqlAktiv", "T"}, {"SQL", ldapdefaults::mitelMiVoice400("Firma")}});
        // A hit of another source with a number of the same form, put in before the search, so the
        // SQL could change it if it did not keep to its own connection.
        memory().exec("INSERT INTO Phonebook (Source, Name, Arbeit) VALUES ('Kontakte', 'Alt', "
                      "'0-0221555')");
        // The directory gives Kolb as "0-0221123", and the SQL of this connection makes "0221123"
        // of it. The number of "Kontakte" keeps its "0-". The rows are compared in the order
        // phonebookRows returns them, which is not the order they were put in.
        QCOMPARE(search(s, "Kolb"),
                 (QStringList{"Firma|Kolb|Bernd|0221123||", "Kontakte|Alt||0-0221555||"}));
    }

    // The check log names each step of a connection in the order it happens: the TCP
    // connection, the server's certificate, the bind's result, and a failure with its code.
    void checkLogNamesEachStepInOrder_data() {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QStringList>("steps");
        const PhonebookServers s = PhonebookServers::fromEnvironment();
        QTest::newRow("LDAPS, bound")
            << QVariantMap{{"SSLStartMode", "Implicit"},
                           {"Port", QString::number(s.ldapsPort)},
                           {"SSLCertStoreType", "PEMKeyFile"},
                           {"SSLCertStore", s.ldapCa},
                           {"AuthMechanism", "amSimple"},
                           {"Username", s.ldapUser},
                           {"Passwort", s.ldapPassword}}
            << QStringList{" Status: Verbindung zu 127.0.0.1:" + QString::number(s.ldapsPort),
                           " SSLServerAuthentication:",
                           "-Status: geprüft und angenommen",
                           "-CertEncoded: MII",
                           "-CertSubject: localhost",
                           "-CertSubject: Quorvin Test CA",
                           " SSLStatus: TLS aktiv (TLS1.",
                           " Result: 0: Success",
                           " Connected: ldaps://127.0.0.1"};
        // The bind result is logged as the server gave it, code 49, and then again as the error
        // with the text for the user, so both lines are expected.
        QTest::newRow("refused bind")
            << QVariantMap{{"AuthMechanism", "amSimple"},
                           {"Username", s.ldapUser},
                           {"Passwort", "falsch"}}
            << QStringList{" Status: Verbindung zu", " Result: 49: Invalid credentials",
                           " Error: [49] Anmeldung abgelehnt"};
        // The certificate is logged although it is refused: whoever reads the log has to see which
        // certificate the server showed. The verdict comes before the subject.
        QTest::newRow("untrusted server certificate")
            << QVariantMap{{"SSLStartMode", "Implicit"},
                           {"Port", QString::number(s.ldapsPort)},
                           {"SSLCertStoreType", "User"},
                           {"Timeout", 3}}
            << QStringList{" SSLServerAuthentication:",
                           "-Status: abgelehnt: Das Zertifikat des Servers stammt von einer "
                           "unbekannten Zertifizierungsstelle",
                           "-CertSubject: localhost", " Error: [-11] TLS-Verbindung"};
        // No server is expected on port 1, so the TCP connection itself fails and the log has to
        // end in an error instead of a bind result.
        QTest::newRow("nobody listens")
            << QVariantMap{{"Port", "1"}}
            << QStringList{" Error: [-1] Keine Verbindung zu 127.0.0.1"};
    }
    void checkLogNamesEachStepInOrder() {
        QFETCH(QVariantMap, values);
        QFETCH(QStringList, steps);
        // Declared before `ldap`, whose log function writes into it by reference: this way the
        // list outlives the object that fills it.
        QStringList lines;
        LdapPhonebook ldap(CheckLog([&](const QString& l) { lines << l; }));
        // The return value is not compared, since some of the rows are meant to fail; the log
        // lines alone decide.
        ldap.Connect(settingsOf(values));
        // `at` only moves forward, so a step that was logged earlier than the one before it is not
        // found. Lines between two steps are skipped, and other lines may be added to the log
        // without breaking the test.
        qsizetype at = 0;
        for (const QString& step : steps) {
            while (at < lines.size() && !lines[at].contains(step))
                ++at;
            // Before the test fails, up to 3000 characters of the log are printed, because the
            // missing step alone would not show what was logged in its place.
            if (at == lines.size())
                qWarning().noquote() << lines.join(u'\n').left(3000);
            QVERIFY2(at < lines.size(), qPrintable(step));
        }
    }

    void checkLogMasksThePassword() {
        QStringList lines;
        LdapPhonebook ldap(CheckLog([&](const QString& l) { lines << l; }));
        const LdapSettings s = settingsOf({{"AuthMechanism", "amSimple"},
                                           {"Username", servers.ldapUser},
                                           {"Passwort", servers.ldapPassword}});
        // Connect and Search return 0 for success. Both have to work here, since a log that broke
        // off early would also be free of the password.
        QCOMPARE(ldap.Connect(s), 0);
        QCOMPARE(ldap.Search(s, "Berg"), 0);
        const QString log = lines.join('\n');
        // The mask has one star for each character of the password. The first check proves that
        // the setting is logged at all, the second that the plain text appears nowhere else, for
        // example in the lines of the bind.
        QVERIFY(log.contains(" Passwort: " + QString(servers.ldapPassword.size(), '*')));
        QVERIFY(!log.contains(servers.ldapPassword));
        QVERIFY(log.contains(" SearchResult: 1: cn=Anna Berg,ou=people," + servers.ldapBase));
        QVERIFY(log.contains(" Attribut: telephoneNumber Value: 0221 4711"));
        QVERIFY(log.contains(" Gefundene Einträge: 1"));
    }
};

// The check window is a widget, so the tests need the application object that QTEST_MAIN creates,
// and its event loop for timers and waiting searches.
QTEST_MAIN(TstLdapPhonebook)
#include "tst_ldapphonebook.moc"
