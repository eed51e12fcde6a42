#include "DataModuleFixture.h"
#include "PhonebookServers.h"
#include "data/DbConnection.h"
#include "phonebooks/CheckLog.h"
#include "phonebooks/OutsidePhonebooks.h"
#include "phonebooks/PhonebookHits.h"
#include "phonebooks/ldap/LdapDefaults.h"
#include "phonebooks/ldap/LdapFilter.h"
#include "phonebooks/ldap/LdapPhonebook.h"

#include <QSqlRecord>
#include <QTest>
#include <QTimer>

using namespace qvn;
using namespace qvn::test;

// The LDAP phonebook against the slapd of scripts/services: filter, mapping, binds, the TLS
// start modes, proxies, timeouts and the search over all active connections.
class TstLdapPhonebook : public QObject {
    Q_OBJECT

    PhonebookServers servers = PhonebookServers::fromEnvironment();
    std::unique_ptr<DataModuleFixture> fixture;

    DbConnection& programData() { return fixture->dm.DatabasePD(); }
    DbConnection& memory() { return fixture->dm.Memory(); }

    LdapSettings settingsOf(const QVariantMap& overrides = {}) {
        QVariantMap values = servers.ldapConnection(QStringLiteral("Firma"));
        values.insert(overrides);
        const int id = insertConnection(programData(), "QVNLdap", values);
        QSqlQuery q = programData().select("SELECT * FROM QVNLdap WHERE ID = :ID", {{"ID", id}});
        q.next();
        return LdapSettings::fromRecord(q.record(), nullptr);
    }

    // Searches one connection; the rows of Memory.Phonebook afterwards, or the failure.
    QStringList search(const LdapSettings& s, const QString& text, QString* failure = nullptr) {
        PhonebookHits hits(memory());
        LdapPhonebook ldap(hits);
        if (ldap.Connect(s) != 0) {
            if (failure)
                *failure = ldap.lastError();
            return {};
        }
        ldap.Search(s, text);
        return phonebookRows(memory(), "Source, Name, Vorname, Arbeit, Mobil, Titel");
    }

private Q_SLOTS:
    void initTestCase() {
        if (!servers.hasLdap())
            QSKIP("no slapd service (QVN_LDAP_PORT)");
    }

    void init() {
        fixture = std::make_unique<DataModuleFixture>();
        QVERIFY(fixture->open());
        createPhonebookTable(memory());
    }

    void filterTakesTheTextOnlyAsValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        const QString initial = "(|(sn=:SearchString*)(telephoneNumber=*:SearchString*))";
        QTest::newRow("digits") << "0221"
                                << "(|(sn=0221*)(telephoneNumber=*0221*))";
        QTest::newRow("widening") << "*)(uid=*"
                                  << "(|(sn=\\2A\\29\\28uid=\\2A*)"
                                     "(telephoneNumber=*\\2A\\29\\28uid=\\2A*))";
        QTest::newRow("backslash") << "a\\b"
                                   << "(|(sn=a\\5Cb*)(telephoneNumber=*a\\5Cb*))";
        QTest::newRow("empty keeps the filter") << "" << initial;
    }
    void filterTakesTheTextOnlyAsValue() {
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QCOMPARE(ldapfilter::searchFilter("(|(sn=:SearchString*)(telephoneNumber=*:SearchString*))",
                                          text),
                 filter);
    }

    void hitsCarryTheConnectionNameAndMappedFields() {
        QCOMPARE(search(settingsOf(), "Berg"),
                 QStringList{"Firma|Berg|Anna|0221 4711|0171 1234567|Dr."});
        // the initial filter finds numbers anywhere, the directory ignores blanks and hyphens
        createPhonebookTable(memory());
        QCOMPARE(search(settingsOf(), "0221").size(), 3);
    }

    void searchTextCannotChangeTheFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("widening text finds nothing") << "*)(sn=*" << QStringList{};
        QTest::newRow("star alone is a value") << "*" << QStringList{};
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
        QTest::newRow("attribute without field line") << "sn\ngivenName\ntelephoneNumber"
                                                      << "Name\nVorname"
                                                      << "Firma|Berg|Anna|||";
        QTest::newRow("attribute names ignore case") << "SN\ngivenname"
                                                     << "Name\nVorname"
                                                     << "Firma|Berg|Anna|||";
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
        QVERIFY(search(settingsOf(base), "Intern").isEmpty());
        QVariantMap bound = base;
        bound.insert({{"AuthMechanism", "amSimple"},
                      {"Username", servers.ldapUser},
                      {"Passwort", servers.ldapPassword}});
        QCOMPARE(search(settingsOf(bound), "Intern").size(), 1);

        bound["Passwort"] = "falsch";
        QString failure;
        search(settingsOf(bound), "Intern", &failure);
        QVERIFY2(failure.startsWith("Anmeldung abgelehnt: Invalid credentials"),
                 qPrintable(failure));
    }

    void missingSaslMechanismIsNamed() {
        QString failure;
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
        QTest::newRow("automatic on the LDAPS port")
            << "Automatic" << true << "PEMKeyFile" << false << "";
        QTest::newRow("LDAPS, system CAs only")
            << "Implicit" << true << "User" << false << "TLS-Verbindung";
        QTest::newRow("StartTLS, system CAs only")
            << "Explicit" << false << "User" << false << "TLS-Verbindung";
        QTest::newRow("LDAPS unchecked") << "Implicit" << true << "User" << true << "";
        QTest::newRow("store type without meaning here")
            << "Explicit" << false << "JKSFile" << false << "nicht verfügbar";
        QTest::newRow("StartTLS against the LDAPS port")
            << "Explicit" << true << "PEMKeyFile" << false << "StartTLS fehlgeschlagen";
    }
    void tlsStartModes() {
        QFETCH(QString, mode);
        QFETCH(bool, ldapsPort);
        QFETCH(QString, storeType);
        QFETCH(bool, noVerify);
        QFETCH(QString, failure);
        QString why;
        const QStringList rows = search(
            settingsOf({{"SSLStartMode", mode},
                        {"Port", QString::number(ldapsPort ? servers.ldapsPort : servers.ldapPort)},
                        {"SSLCertStoreType", storeType},
                        {"SSLCertStore", servers.ldapCa},
                        {"SSLNichtPruefen", noVerify ? "T" : "F"},
                        {"Timeout", 2}}),
            "Berg", &why);
        if (failure.isEmpty()) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QCOMPARE(rows.size(), 1);
        } else {
            QVERIFY2(why.contains(failure), qPrintable(why));
            QVERIFY(rows.isEmpty());
        }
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
        if (!servers.hasProxies())
            QSKIP("no proxy services (QVN_SOCKS5_PORT)");
        QFETCH(QString, type);
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(QString, failure);
        QString why;
        const QStringList rows = search(settingsOf({{"FwHost", "127.0.0.1"},
                                                    {"FwPort", QString::number(port)},
                                                    {"FwTyp", type},
                                                    {"FwUsername", servers.proxyUser},
                                                    {"FwPasswort", password}}),
                                        "Berg", &why);
        if (failure.isEmpty())
            QCOMPARE(rows.size(), 1);
        else
            QVERIFY2(why.contains(failure), qPrintable(why));
    }

    void silentServerTimesOutWhileEventsRun() {
        if (!servers.hasProxies())
            QSKIP("no silent port (QVN_SILENT_PORT)");
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        QString why;
        search(settingsOf({{"Port", QString::number(servers.silentPort)}, {"Timeout", 1}}), "Berg",
               &why);
        QVERIFY2(why.startsWith("Zeitüberschreitung"), qPrintable(why));
        QVERIFY2(ticks >= 10, "the wait did not let the program handle its events");
    }

    void searchOverAllActiveConnections() {
        insertConnection(programData(), "QVNLdap",
                         {{"Aktiv", 1},
                          {"ConnectionName", "Stumm"},
                          {"Host", "127.0.0.1"},
                          {"Port", QString::number(servers.silentPort ? servers.silentPort : 9)},
                          {"Timeout", 1}});
        QVariantMap inactive = servers.ldapConnection("Ruhend");
        inactive["Aktiv"] = 0;
        insertConnection(programData(), "QVNLdap", inactive);
        insertConnection(programData(), "QVNLdap", servers.ldapConnection("Verzeichnis"));

        OutsidePhonebooks connectors(programData(), fixture->dm.Database(), memory(), nullptr);
        const PhonebookSourceFailures failures = connectors.SearchLdapPhonebooks("Berg");
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().source, QString("Stumm"));
        QCOMPARE(phonebookRows(memory()), QStringList{"Verzeichnis|Berg|0221 4711"});
    }

    void postProcessingRunsOnThisConnectionsHits() {
        const LdapSettings s =
            settingsOf({{"SqlAktiv", "T"}, {"SQL", ldapdefaults::mitelMiVoice400("Firma")}});
        memory().exec("INSERT INTO Phonebook (Source, Name, Arbeit) VALUES ('Kontakte', 'Alt', "
                      "'0-0221555')");
        QCOMPARE(search(s, "Kolb"),
                 (QStringList{"Firma|Kolb|Bernd|0221123||", "Kontakte|Alt||0-0221555||"}));
    }

    void checkLogMasksThePassword() {
        QStringList lines;
        PhonebookHits hits(memory());
        LdapPhonebook ldap(hits, CheckLog([&](const QString& l) { lines << l; }));
        const LdapSettings s = settingsOf({{"AuthMechanism", "amSimple"},
                                           {"Username", servers.ldapUser},
                                           {"Passwort", servers.ldapPassword}});
        QCOMPARE(ldap.Connect(s), 0);
        QCOMPARE(ldap.Search(s, "Berg"), 0);
        const QString log = lines.join('\n');
        QVERIFY(log.contains(" Passwort: " + QString(servers.ldapPassword.size(), '*')));
        QVERIFY(!log.contains(servers.ldapPassword));
        QVERIFY(log.contains(" SearchResult: 1: cn=Anna Berg,ou=people," + servers.ldapBase));
        QVERIFY(log.contains(" Attribut: telephoneNumber Value: 0221 4711"));
        QVERIFY(log.contains(" Gefundene Einträge: 1"));
    }
};

QTEST_MAIN(TstLdapPhonebook)
#include "tst_ldapphonebook.moc"
