/*
 * Follows contacts from vCard bytes to rows of Kontakte, with cards coming from a folder or over
 * CardDAV. init() gives each test a new database fixture and an empty folder; a test then writes
 * cards, adds a profile row with addProfile(), runs importAll() and compares the rows that
 * contacts() returns. Imports end asynchronously: startImport() returns first, and `failures` is
 * filled while the event loop runs. CardDAV is played by LocalHttpServer, which answers from that
 * same event loop, or by SendingThread, which does not need it; tests that want a Radicale service
 * are skipped without one.
 */
#include "DataModuleFixture.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"
#include "SearchIndexSegments.h"
#include "data/DbConnection.h"
#include "phonebooks/OutsidePhonebooks.h"
#include "phonebooks/addressbook/AddressBookImport.h"
#include "phonebooks/addressbook/CardDavClient.h"
#include "phonebooks/addressbook/OutlookProfile.h"
#include "phonebooks/addressbook/THkOutlookAdapter.h"
#include "phonebooks/addressbook/VCardContact.h"
#include "phonebooks/addressbook/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <atomic>
#include <optional>
#include <thread>

using namespace qvn;
using namespace qvn::test;

namespace {

// `n` is the raw N value, surname first, as in "Berg;Anna". An empty `tel` or `rev` leaves its
// line out. Cards made with the default `rev` carry the same revision, so update mode takes a
// rewritten card as changed only if the caller passes a later one.
QByteArray card(const QByteArray& uid, const QByteArray& n, const QByteArray& tel,
                const QByteArray& rev = "20260101T080000Z") {
    QByteArray c = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + n + "\r\n";
    if (!tel.isEmpty())
        c += "TEL;TYPE=WORK,VOICE:" + tel + "\r\n";
    if (!rev.isEmpty())
        c += "REV:" + rev + "\r\n";
    return c + "END:VCARD\r\n";
}

// Opening with WriteOnly truncates, so writing the same path again replaces the card. As the check
// sits in a helper, a failed open marks the test as failed without ending it.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// An HTTP server on loopback that answers each REPORT with `answer` and each PROPFIND with
// `timesAnswer`, written at once; or, while `silent`, nothing at all (the connection stays open).
class LocalHttpServer : public QObject {
public:
    // Read when a request comes in, so a test can put in new answers between two imports.
    QByteArray answer;
    QByteArray timesAnswer;
    bool silent = false;

    // The system picks a free port, which url() reads back. The server lives in the test's thread
    // and so answers only while that thread runs its event loop.
    LocalHttpServer() {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One newConnection may stand for several waiting connections, so they are taken until
            // none is left.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // the request's body is small: its head and body come in the first reads
                    const QByteArray request = socket->readAll();
                    // Neither answers nor closes, so the client can get away only through its own
                    // deadline.
                    if (silent)
                        return;
                    if (request.startsWith("REPORT"))
                        socket->write(answer);
                    else if (request.startsWith("PROPFIND"))
                        socket->write(timesAnswer);
                    else
                        return;
                    // Closes after the written bytes have gone out. An answer without
                    // Content-Length needs this, since the end of the connection is then the end
                    // of its body.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/kontakte/").arg(server.serverPort());
    }

private:
    QTcpServer server;
};

// Answers one request with `answer` from a thread of its own, so it goes on sending while the
// test's thread is busy.
class SendingThread {
public:
    // Set by the sending thread and polled by the test's thread, hence atomic.
    std::atomic<bool> asked{false};

    explicit SendingThread(QByteArray answer) {
        // Listening starts before the thread does, so url() has its port as soon as the
        // constructor is done.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        // A QObject can be pushed away only by the thread it belongs to, and pulled in only when
        // it belongs to none. So the constructor gives the server up here and the new thread takes
        // it over below.
        m_server.moveToThread(nullptr);
        m_thread = std::thread([this, answer = std::move(answer)] {
            m_server.moveToThread(QThread::currentThread());
            // This thread has no event loop, so the blocking waitFor calls drive the sockets.
            // Their time limits keep the join in the destructor from hanging when nobody connects
            // or reads.
            if (!m_server.waitForNewConnection(20000))
                return;
            // Held here so that the socket is destroyed in the thread that uses it, ahead of the
            // server that is its parent.
            std::unique_ptr<QTcpSocket> socket(m_server.nextPendingConnection());
            while (!socket->readAll().contains("\r\n\r\n") && socket->waitForReadyRead(20000)) {
            }
            // Tells the test that the request is in; the first byte of the answer follows after
            // this.
            asked = true;
            constexpr qint64 Piece = 64 * 1024;
            // Sends 64 KiB at a time and lets each piece drain before the next: 150000 bytes go
            // out as 65536, 65536 and 18928. The state check ends the loop once the client has
            // hung up.
            for (qint64 at = 0; at < answer.size() && socket->state() == QTcpSocket::ConnectedState;
                 at += Piece) {
                socket->write(answer.constData() + at, std::min(Piece, answer.size() - at));
                while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(20000)) {
                }
            }
            socket->disconnectFromHost();
            // With nothing left to send the socket may be closed already, and there is then no
            // disconnection to wait for.
            if (socket->state() != QTcpSocket::UnconnectedState)
                socket->waitForDisconnected(5000);
        });
    }
    // The thread uses m_server, so it has to end before the members are destroyed; a std::thread
    // that is still joinable at its destruction would terminate the program.
    ~SendingThread() { m_thread.join(); }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/kontakte/").arg(m_server.serverPort());
    }

private:
    QTcpServer m_server;
    std::thread m_thread;
};

// A CardDAV answer with one response per card (address data left out when empty), each with
// the server's last-change time unless that is empty.
QByteArray multistatus(const QList<QPair<QByteArray, QByteArray>>& cardsAndTimes) {
    // Cards are put in without XML escaping, so they must not hold "<" or "&". The href is the
    // same for each response.
    QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?>)"
                      R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)";
    for (const auto& [vcard, modified] : cardsAndTimes) {
        body += "<response><href>/kontakte/anna.vcf</href><propstat><prop>";
        if (!modified.isEmpty())
            body += "<getlastmodified>" + modified + "</getlastmodified>";
        if (!vcard.isEmpty())
            body += "<C:address-data>" + vcard + "</C:address-data>";
        body += "</prop><status>HTTP/1.1 200 OK</status></propstat></response>";
    }
    return body + "</multistatus>";
}

QByteArray httpDate(const QDateTime& time) {
    // The C locale gives the English day and month names HTTP asks for, whatever the machine's
    // language. GMT is literal text here, so the time has to be turned into UTC first. Parts of a
    // second are lost.
    return QLocale::c().toString(time.toUTC(), "ddd, dd MMM yyyy HH:mm:ss 'GMT'").toLatin1();
}

// Each line in `extraHeaders` must bring its own line break, as the empty line that ends the head
// follows directly. Unless a Content-Length is passed this way, the body lasts until the
// connection closes.
QByteArray httpAnswer(const QByteArray& body, const QByteArray& extraHeaders = {}) {
    return "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml; charset=utf-8\r\n"
           "Connection: close\r\n" +
           extraHeaders + "\r\n" + body;
}

// Paired with Fields line by line: EntryID goes to UID, LastName to Name, and so on to
// CreationTime and Erstellt. Both lists must keep the same length and order.
const char* const Attributes = "EntryID\nLastName\nFirstName\nBusinessTelephoneNumber\n"
                               "MobileTelephoneNumber\nHomeTelephoneNumber\nTitle\nCompanyName\n"
                               "LastModificationTime\nCreationTime";
const char* const Fields = "UID\nName\nVorname\nArbeit\nMobil\nPrivat\nTitel\nFirma\nEditiert\n"
                           "Erstellt";

} // namespace

// vCard reading, the address-book adapter and the import of profiles into Kontakte, from a
// folder of .vcf files and from the Radicale service.
class TstAddressBook : public QObject {
    Q_OBJECT

    PhonebookServers servers = PhonebookServers::fromEnvironment();
    std::unique_ptr<DataModuleFixture> fixture;
    QString folder;

    // Holds Kontakte, the target of the import; the profiles are rows of QVNOutlook in the other
    // database, DatabasePD().
    DbConnection& journal() { return fixture->dm.Database(); }

    int addProfile(const QVariantMap& overrides) {
        QVariantMap values{{"Aktiv", "T"},
                           {"ConnectionName", "Adressbuch"},
                           {"DefaultFolder", "F"},
                           {"FolderID", folder},
                           {"ModusImport", 0},
                           {"Attributes", Attributes},
                           {"AssignedFields", Fields}};
        // Inserting a map replaces keys that exist already, so a test names just what differs from
        // a rebuild (mode 0) of the folder.
        values.insert(overrides);
        return insertConnection(fixture->dm.DatabasePD(), "QVNOutlook", values);
    }

    // A member, because the import runs on after startImport() has returned.
    std::unique_ptr<OutsidePhonebooks> connectors;
    // No value means the import is still running; an empty list means it ended without a failed
    // profile.
    std::optional<QStringList> failures;

    // Starts importing every profile; `failures` gets "profile: reason" of each failed one.
    void startImport() {
        // Cleared before the start, or importAll() would take the result of an earlier import for
        // this one.
        failures.reset();
        connectors = std::make_unique<OutsidePhonebooks>(fixture->dm.DatabasePD(), journal(),
                                                         fixture->dm.Memory(), nullptr);
        connectors->ImportOutlookProfiles([this](const PhonebookSourceFailures& failed) {
            QStringList texts;
            for (const PhonebookSourceFailure& f : failed)
                texts << f.source + ": " + f.reason;
            failures = texts;
        });
    }

    // Imports every profile and returns the failures.
    QStringList importAll() {
        startImport();
        // Runs the event loop until the callback has come. On a timeout the returned text differs
        // from the empty list, so a comparison with success fails and shows it.
        if (!QTest::qWaitFor([this] { return failures.has_value(); }, 60000))
            return {"no end of the import"};
        return *failures;
    }

    QStringList contacts() {
        // The ordering makes the result comparable as a list. ArbeitK is the number reduced to its
        // digits, "0221 4711" becoming "02214711"; it stays empty in rows that a test inserts
        // itself without it.
        QSqlQuery q = journal().select("SELECT Datenursprung, Name, Vorname, Arbeit, ArbeitK FROM "
                                       "Kontakte ORDER BY Datenursprung, Name");
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString()}
                        .join('|');
        return rows;
    }

private Q_SLOTS:
    void init() {
        fixture = std::make_unique<DataModuleFixture>();
        QVERIFY(fixture->open());
        folder = fixture->dir.filePath("kontakte");
        QDir().mkpath(folder);
    }

    void readsTheThreeVersions_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("title");
        // =FC is ü in Latin-1. The "=" at the end of the line is a soft break, so "J=FC=" and
        // "rgen" join to "Jürgen".
        QTest::newRow("2.1 quoted-printable, Latin-1, soft break")
            << QByteArray(
                   "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-"
                   "PRINTABLE:M=FCller;J=FC=\r\nrgen\r\nTEL;WORK;VOICE:0221 1\r\nEND:VCARD\r\n")
            << "Müller"
            << "Jürgen"
            << ""
            << "0221 1"
            << "";
        // Unfolding drops the line break and the one space after it, which is why "Co" and "KG"
        // meet without a gap. The escaped comma belongs to the name, the department after the
        // semicolon is left out, and "item1." is a group prefix. "Dr." comes from the fourth part
        // of N.
        QTest::newRow("3.0 folded line, escapes, prefix")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Berg;Anna;;Dr.;\nORG:Berg\\, Sohn & Co\n"
                          " KG;Vertrieb\nitem1.TEL;TYPE=\"work,voice\":0221 2\nEND:VCARD\n")
            << "Berg"
            << "Anna"
            << "Berg, Sohn & CoKG"
            << "0221 2"
            << "Dr.";
        // The "tel:" scheme is cut off and the fax number is not taken for the work number. With
        // no prefix in N, the title is the job title.
        QTest::newRow("4.0 tel URI, job title")
            << QByteArray("BEGIN:VCARD\r\nVERSION:4.0\r\nN:Dorn;Carla;;;\r\nTITLE:Chefin\r\n"
                          "TEL;VALUE=uri;TYPE=work:tel:+49-221-3\r\nTEL;TYPE=fax:0221 9\r\n"
                          "END:VCARD\r\n")
            << "Dorn"
            << "Carla"
            << ""
            << "+49-221-3"
            << "Chefin";
        // The bytes C3 BC and C3 9F are ü and ß in UTF-8, although the card names no charset. A
        // TEL without a type counts as the work number.
        QTest::newRow("2.1 UTF-8 without charset")
            << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Gr\xc3\xbc\xc3\x9f;Eva\r\nTEL:0221 4\r\n"
                          "END:VCARD\r\n")
            << "Grüß"
            << "Eva"
            << ""
            << "0221 4"
            << "";
    }
    void readsTheThreeVersions() {
        QFETCH(QByteArray, data);
        const QList<VCard> cards = readVCards(data);
        // Checked before first() is called, which needs a list that is not empty.
        QCOMPARE(cards.size(), 1);
        const ContactPairs pairs = contactPairsOf(cards.first(), QDateTime());
        QTEST(pairValue(pairs, "LastName"), "last");
        QTEST(pairValue(pairs, "FirstName"), "first");
        QTEST(pairValue(pairs, "CompanyName"), "company");
        QTEST(pairValue(pairs, "BusinessTelephoneNumber"), "work");
        QTEST(pairValue(pairs, "Title"), "title");
    }

    void revisionBecomesModificationTime() {
        const ContactPairs pairs =
            contactPairsOf(readVCards(card("u", "A;B", "1", "2026-01-02T10:00:00Z")).first(), {});
        // REV is in UTC and the contact keeps local time, so the expected text is converted too
        // and holds in whatever zone the test runs. In a zone one hour ahead it reads "2026-01-02
        // 11:00:00.000".
        QCOMPARE(pairValue(pairs, "LastModificationTime"),
                 QDateTime(QDate(2026, 1, 2), QTime(10, 0), QTimeZone::utc())
                     .toLocalTime()
                     .toString("yyyy-MM-dd HH:mm:ss.zzz"));
    }

    void modeZeroCopiesContactsWithANumber() {
        writeFile(folder + "/anna.vcf", card("u-anna", "Berg;Anna", "0221 4711"));
        // This card has no number and must be missing from the contacts below.
        writeFile(folder + "/leer.vcf", card("u-leer", "Leer;Lars", ""));
        addProfile({});
        QCOMPARE(importAll(), QStringList());
        QCOMPARE(contacts(), QStringList{"Adressbuch|Berg|Anna|0221 4711|02214711"});
        // the incoming-call lookup finds the copied contact at once
        QSqlQuery found = fixture->dm.SearchKontakteByNumber("02214711");
        QVERIFY(found.next());
        QCOMPARE(found.record().value("Name").toString(), QString("Berg"));
    }

    // A card's names reach the contacts without the characters that turn a shown text around.
    void importedNamesShowNoFormatCharacters() {
        // U+202E turns the reading direction, U+200B is a space without width and U+2069 ends a
        // directional isolate. These characters are dropped and the letters stay in their stored
        // order, so "greB" is not turned into "Berg".
        writeFile(folder + "/anna.vcf", card("u-anna", "\u202egreB;An\u200bna\u2069", "0221 4711"));
        addProfile({});
        QCOMPARE(importAll(), QStringList());
        QCOMPARE(contacts(), QStringList{"Adressbuch|greB|Anna|0221 4711|02214711"});
    }

    // Each import replaces the profile's contacts; the search indexes are merged afterwards,
    // so no search steps over the contacts the import removed.
    void importMergesTheContactIndexes() {
        writeFile(folder + "/anna.vcf", card("u-anna", "Berg;Anna", "0221 4711"));
        addProfile({});
        QCOMPARE(importAll(), QStringList());
        // The second import replaces the contact of the first, which leaves removed entries in the
        // search indexes to be merged.
        QCOMPARE(importAll(), QStringList());
        for (const QString index : {"KontakteSuche", "KontakteSucheKurz"}) {
            // One segment is the fully merged state. The integrity-check command of SQLite's
            // full-text search then fails if the index is inconsistent.
            QCOMPARE(searchIndexSegments(journal(), index), 1);
            journal().exec(QString("INSERT INTO %1 (%1) VALUES ('integrity-check')").arg(index));
        }
        QCOMPARE(journal()
                     .scalar("SELECT group_concat(Name) FROM Kontakte WHERE rowid IN (SELECT "
                             "rowid FROM KontakteSuche WHERE KontakteSuche MATCH '\"4711\"')")
                     .toString(),
                 QString("Berg"));
    }

    // After the second import Anna is updated because her REV is later, Carla is left alone
    // because hers is the same, and Bernd goes because his file is gone. The contact of the origin
    // "Manuell" is not the profile's and stays, though it bears Anna's old name.
    void modeOneUpdatesOnlyWhatChanged() {
        writeFile(folder + "/anna.vcf", card("u-anna", "Berg;Anna", "0221 4711"));
        writeFile(folder + "/carla.vcf", card("u-carla", "Dorn;Carla", "089 5550"));
        writeFile(folder + "/bernd.vcf", card("u-bernd", "Kolb;Bernd", "0221 123"));
        addProfile({{"ModusImport", 1}});
        journal().exec("INSERT INTO Kontakte (Name, Vorname, Arbeit, Datenursprung) VALUES "
                       "('Berg', 'Anna', '0999', 'Manuell')");
        QCOMPARE(importAll(), QStringList());
        // Serves as a marker: it would be overwritten if the import rewrote a card whose revision
        // has not changed.
        journal().exec("UPDATE Kontakte SET Vorname = 'hier geändert' WHERE UID = 'u-carla'");

        writeFile(folder + "/anna.vcf",
                  card("u-anna", "Bärg;Anna", "0221 9999", "20260201T080000Z"));
        QFile::remove(folder + "/bernd.vcf");
        QCOMPARE(importAll(), QStringList());
        // The sort name checked afterwards has "ä" folded to "a" and \x01 between surname and
        // first name. Its literal is split there because a hex escape would otherwise take the "a"
        // of "anna" as a further digit.
        QCOMPARE(contacts(), (QStringList{"Adressbuch|Bärg|Anna|0221 9999|02219999",
                                          "Adressbuch|Dorn|hier geändert|089 5550|0895550",
                                          "Manuell|Berg|Anna|0999|"}));
        // the renamed contact keeps its place in the contacts list's German order
        QCOMPARE(journal().scalar("SELECT Sortname FROM Kontakte WHERE UID = 'u-anna'").toString(),
                 QString("barg\x01"
                         "anna"));
    }

    // Both profiles read the same folder, so the second one meets a UID that Kontakte already
    // holds under "Erstes" and must leave it there.
    void modeOneDoesNotAddAnotherProfilesContact() {
        writeFile(folder + "/anna.vcf", card("u-anna", "Berg;Anna", "0221 4711"));
        addProfile({{"ConnectionName", "Erstes"}, {"ModusImport", 1}});
        addProfile({{"ConnectionName", "Zweites"}, {"ModusImport", 1}});
        QCOMPARE(importAll(), QStringList());
        QCOMPARE(contacts(), QStringList{"Erstes|Berg|Anna|0221 4711|02214711"});
    }

    void modeZeroProfilesOnOneFolderKeepTheFirstCopy() {
        writeFile(folder + "/anna.vcf", card("u-anna", "Berg;Anna", "0221 4711"));
        addProfile({{"ConnectionName", "Erstes"}});
        addProfile({{"ConnectionName", "Zweites"}});
        // a contact is one row of Kontakte by name and UID: the second copy is left out, and
        // neither import fails on it
        QCOMPARE(importAll(), QStringList());
        // The second run starts with the copy in place, and the contact must still end up with
        // "Erstes".
        QCOMPARE(importAll(), QStringList());
        QCOMPARE(contacts(), QStringList{"Erstes|Berg|Anna|0221 4711|02214711"});
    }

    void unreadableBookKeepsTheContacts() {
        writeFile(folder + "/anna.vcf", card("u-anna", "Berg;Anna", "0221 4711"));
        addProfile({});
        QCOMPARE(importAll(), QStringList());
        QDir(folder).removeRecursively();
        // The first "Adressbuch" is the profile's name, put in front by startImport(); the rest is
        // the reason. A rebuild must not remove the old contacts before the book has been read.
        QCOMPARE(importAll(),
                 QStringList{"Adressbuch: Adressbuch \"" + folder + "\" nicht gefunden"});
        QCOMPARE(contacts(), QStringList{"Adressbuch|Berg|Anna|0221 4711|02214711"});
    }

    void defaultFolderIsTheDesktopsContacts() {
        QCOMPARE(THkOutlookAdapter::defaultFolderPath(),
                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                     "/contacts");
    }

    void cardDavAddressBook_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("rebuild") << 0;
        QTest::newRow("update") << 1;
    }
    void cardDavAddressBook() {
        if (!servers.hasCardDav())
            QSKIP("no Radicale service (QVN_CARDDAV_URL)");
        QFETCH(int, mode);
        addProfile({{"ConnectionName", "Wolke"},
                    {"FolderID", servers.cardDavUrl},
                    {"Username", servers.cardDavUser},
                    {"Passwort", servers.cardDavPassword},
                    {"ModusImport", mode}});
        QCOMPARE(importAll(), QStringList());
        // A repeated import must neither double the contact nor lose it, in both modes.
        QCOMPARE(importAll(), QStringList());
        QCOMPARE(contacts(), QStringList{"Wolke|Dav|Anna|0221 3030|02213030"});
        // The number is looked up with its space here, while modeZeroCopiesContactsWithANumber()
        // uses bare digits; both find the contact.
        QSqlQuery found = fixture->dm.SearchKontakteByNumber("0221 3030");
        QVERIFY(found.next());
    }

    void cardDavRefusedLogIn() {
        if (!servers.hasCardDav())
            QSKIP("no Radicale service (QVN_CARDDAV_URL)");
        OutlookProfile profile;
        profile.connectionName = "Wolke";
        profile.defaultFolder = false;
        profile.folderId = servers.cardDavUrl;
        profile.username = servers.cardDavUser;
        profile.password = "falsch";
        THkOutlookAdapter adapter;
        AddressBookImport import(journal(), adapter);
        // The spy has to exist before the call, since reading can end within it, as
        // duplicateCardIsLeftOut() shows for a folder.
        QSignalSpy ended(&import, &AddressBookImport::readingEnded);
        // 0 says just that reading has started. The refusal comes later, as -1 in readingEnded and
        // as text in lastError().
        QCOMPARE(import.ConnectOutlookProfile(profile), 0);
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().first().toInt(), -1);
        QVERIFY2(import.lastError().contains("abgelehnt"), qPrintable(import.lastError()));
    }

    // A server that stays silent, or sends more than an address book can hold, is given up in
    // time: the import returns at once, names the reason, and keeps the profile's contacts.
    void cardDavServerThatHoldsUpOrFloods_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("silent") << true << QByteArray() << "Zeitüberschreitung: der CardDAV-Server";
        // There is no Content-Length, so the excess shows only while the body is being received.
        QTest::newRow("70 MB streamed")
            << false
            << httpAnswer("<?xml version=\"1.0\"?><multistatus xmlns=\"DAV:\">" +
                          QByteArray(70 * 1024 * 1024, 'x'))
            << "ist größer als 64 MB und wurde abgebrochen";
        // Here the head already announces more than 64 MB (67108864 bytes), while the body sent is
        // five bytes long. The refusal therefore has to rest on the announced length.
        QTest::newRow("100 MB announced")
            << false << httpAnswer("<?xml", "Content-Length: 100000000\r\n")
            << "ist größer als 64 MB und wurde abgebrochen";
    }
    void cardDavServerThatHoldsUpOrFloods() {
        QFETCH(bool, silent);
        QFETCH(QByteArray, answer);
        QFETCH(QString, reason);
        LocalHttpServer server;
        server.silent = silent;
        server.answer = answer;
        // The short timeout lets the silent case end well within the 20 seconds waited below.
        addProfile({{"ConnectionName", "Wolke"}, {"FolderID", server.url()}, {"Timeout", 500}});
        journal().exec("INSERT INTO Kontakte (UID, Name, Vorname, Arbeit, Datenursprung) VALUES "
                       "('u-alt', 'Alt', 'Anna', '0221 1', 'Wolke')");
        startImport();
        // Checked before the event loop runs again: starting the import must not block until the
        // server has answered or timed out.
        QVERIFY2(!failures, "the import waited for the server");
        QVERIFY(QTest::qWaitFor([this] { return failures.has_value(); }, 20000));
        QCOMPARE(failures->size(), 1);
        QVERIFY2(failures->first().startsWith("Wolke: ") && failures->first().contains(reason),
                 qPrintable(failures->first()));
        QVERIFY(failures->first().contains("nichts importiert"));
        QCOMPARE(contacts(), QStringList{"Wolke|Alt|Anna|0221 1|"});
    }

    // What the network gathered of a large answer while the window was busy is taken over in
    // slices over several passes of the event loop: all of it, in order, and then read.
    void cardDavAnswerGatheredWhileTheWindowWasBusy() {
        // 48 MiB stays below the limit of 64 MB, so the answer has to be accepted. As an XML
        // comment the padding adds size without adding a contact.
        const QByteArray padding = "<!--" + QByteArray(48 * 1024 * 1024, 'x') + "-->";
        QByteArray body =
            multistatus({{card("u-1", "Dav;Anna", "0221 3030"), "Fri, 06 Nov 2026 08:49:37 GMT"}});
        body.insert(body.indexOf("<response>"), padding);
        // With its length announced, an answer that is cut short can be told from a complete one.
        SendingThread server(
            httpAnswer(body, "Content-Length: " + QByteArray::number(body.size()) + "\r\n"));
        carddav::AddressBookFetch fetch;
        QSignalSpy fetched(&fetch, &carddav::AddressBookFetch::fetched);
        QSignalSpy failed(&fetch, &carddav::AddressBookFetch::failed);
        fetch.start(server.url(), {}, {}, 30000);
        // Runs the event loop just until the request has reached the server, so that the sleep
        // below falls into the sending of the answer.
        QVERIFY(QTest::qWaitFor([&] { return server.asked.load(); }, 10000));
        QThread::msleep(1500); // the window is busy
        // Waits for either signal, so a failure ends the wait at once. The value(0) calls in the
        // next check give an empty default when nothing has failed, where first() needs an entry.
        QVERIFY(QTest::qWaitFor([&] { return !fetched.isEmpty() || !failed.isEmpty(); }, 30000));
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        const auto cards = fetched.first().first().value<QList<carddav::ServerCard>>();
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().href, QStringLiteral("/kontakte/anna.vcf"));
    }

    // The same card twice in a folder is one contact: the copy is left out and counted, the
    // other cards are imported.
    void duplicateCardIsLeftOut_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("rebuild") << 0;
        QTest::newRow("update") << 1;
    }
    void duplicateCardIsLeftOut() {
        QFETCH(int, mode);
        writeFile(folder + "/anna.vcf", card("u-anna", "Berg;Anna", "0221 4711"));
        // The UID is the same and only the file name differs, so the copy is known by its card and
        // not by its path.
        writeFile(folder + "/anna-kopie.vcf", card("u-anna", "Berg;Anna", "0221 4711"));
        writeFile(folder + "/bernd.vcf", card("u-bernd", "Kolb;Bernd", "0221 123"));
        addProfile({{"ModusImport", mode}});
        QCOMPARE(importAll(), QStringList());
        QCOMPARE(importAll(), QStringList());
        QCOMPARE(contacts(), (QStringList{"Adressbuch|Berg|Anna|0221 4711|02214711",
                                          "Adressbuch|Kolb|Bernd|0221 123|0221123"}));

        QStringList log;
        // Importing once more without OutsidePhonebooks gives access to duplicates() and the log,
        // which importAll() does not return.
        THkOutlookAdapter adapter;
        AddressBookImport import(journal(), adapter, CheckLog([&](const QString& l) { log << l; }));
        QSqlQuery row = fixture->dm.DatabasePD().select("SELECT * FROM QVNOutlook");
        QVERIFY(row.next());
        QSignalSpy ended(&import, &AddressBookImport::readingEnded);
        QCOMPARE(import.ConnectOutlookProfile(OutlookProfile::fromRecord(row.record(), nullptr)),
                 0);
        // No waiting here: a folder has been read by the time ConnectOutlookProfile() returns.
        QCOMPARE(ended.size(), 1);
        QCOMPARE(import.duplicates(), 1);
        QVERIFY(log.filter(" Doppelte Kontakte ausgelassen: 1").size() == 1);
    }

    // A card without REV counts as changed when its file or its server says so: update mode
    // takes the change. A server may give the time with the cards or only when asked for it.
    void changedCardWithoutRevisionIsUpdated_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("file") << "file";
        QTest::newRow("CardDAV") << "query";
        QTest::newRow("CardDAV, times asked apart") << "propfind";
    }
    void changedCardWithoutRevisionIsUpdated() {
        QFETCH(QString, source);
        LocalHttpServer server;
        const QString path = folder + "/anna.vcf";
        // Puts the card where the source under test looks for it, without REV, so that `changed`
        // alone can tell of a change. For "propfind" the cards come without times and the times
        // without cards, as two answers.
        const auto publish = [&](const QByteArray& number, const QDateTime& changed) {
            const QByteArray vcard = card("u-anna", "Berg;Anna", number, QByteArray());
            if (source == "query") {
                server.answer = httpAnswer(multistatus({{vcard, httpDate(changed)}}));
            } else if (source == "propfind") {
                server.answer = httpAnswer(multistatus({{vcard, {}}}));
                server.timesAnswer = httpAnswer(multistatus({{{}, httpDate(changed)}}));
            } else {
                writeFile(path, vcard);
                // The time is set after writing, since writing would set it to the present.
                // setFileTime() needs the file open, and ReadWrite does not truncate it.
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
            }
        };
        // Both times lie in the past and an hour apart, so whole seconds in HTTP dates and coarse
        // file times cannot hide the difference.
        const QDateTime first = QDateTime::currentDateTime().addDays(-2);
        publish("0221 4711", first);
        addProfile({{"ModusImport", 1}, {"FolderID", source == "file" ? folder : server.url()}});
        QCOMPARE(importAll(), QStringList());
        publish("0221 9999", first.addSecs(3600));
        QCOMPARE(importAll(), QStringList());
        // The old number would still stand here if the later time had gone unnoticed.
        QCOMPARE(contacts(), QStringList{"Adressbuch|Berg|Anna|0221 9999|02219999"});
    }

    // Radicale leaves the times of change out of the query's answer and gives them when asked.
    void cardDavTimesOfChangeFromRadicale() {
        if (!servers.hasCardDav())
            QSKIP("no Radicale service (QVN_CARDDAV_URL)");
        carddav::AddressBookFetch fetch;
        QSignalSpy fetched(&fetch, &carddav::AddressBookFetch::fetched);
        fetch.start(servers.cardDavUrl, servers.cardDavUser, servers.cardDavPassword, 20000);
        QVERIFY(fetched.wait(20000));
        const auto cards = fetched.first().first().value<QList<carddav::ServerCard>>();
        // The service holds two cards, though cardDavAddressBook() expects a single contact from
        // them.
        QCOMPARE(cards.size(), 2);
        for (const carddav::ServerCard& c : cards)
            QVERIFY2(c.lastModified.isValid(), qPrintable(c.href));
    }
};

QTEST_MAIN(TstAddressBook)
#include "tst_addressbook.moc"
