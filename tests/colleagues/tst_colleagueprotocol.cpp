// The colleague network without any window, over a scripted tethering service and a real
// data module: pairing and the colleague table, the call-state messages and their rights,
// pop-up, dial and pick-up, alarms and their log, unpairing, and identities that share a long
// beginning.
#include "DataModuleFixture.h"
#include "FakeTethering.h"
#include "ScriptedPrompter.h"
#include "base/Error.h"
#include "colleagues/ColleagueNetwork.h"
#include "colleagues/ColleagueSettings.h"
#include "colleagues/peer/LanTethering.h"
#include "data/DbConnection.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {
// Identities have the form "Name, Vorname - Nebenstelle". The tests rely on these exact parts:
// pairing Bert must store "Cramer", "Bert" and "12", and the scripted service knows him by the
// identifier "ID-12".
const QString Own = QStringLiteral("Berg, Anna - 11");
const QString Bert = QStringLiteral("Cramer, Bert - 12");
const QString Carla = QStringLiteral("Dorn, Carla - 13");
} // namespace

// Drives a real ColleagueNetwork between a scripted service and a real database. A test plays the
// remote side with net->pair() and net->receive(), then checks what came out: signals through
// QSignalSpy, outgoing messages in net->sent, rows by SQL, and error boxes in boxes. Rights are
// changed by updating QVNTether directly, as there is no other way to set them here.
class TstColleagueProtocol : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DataModuleFixture> data;
    // Borrowed pointer: init() moves the object itself into the network, so this may be used only
    // while the network lives, from init() to cleanup().
    test::FakeTethering* net = nullptr;
    std::unique_ptr<ColleagueNetwork> network;
    // Lives as long as the test object, unlike the other members, so init() has to empty it or
    // boxes of an earlier test would be counted again.
    test::ScriptedPrompter boxes;

    // Looked up on each call instead of being kept, because init() builds a new data module for
    // each test.
    DbConnection& db() { return data->dm.Database(); }
    // Gives a snapshot taken at the time of the call. An identity that is not on the roster gives
    // a default Colleague, so a lost colleague shows up as a failed comparison instead of an
    // access to an empty optional.
    Colleague colleagueOf(const QString& identity) {
        return network->colleague(identity).value_or(Colleague{});
    }
    QString notesOf(const QString& identity) { return colleagueOf(identity).notes; }
    PresenceState stateOf(const QString& identity) { return colleagueOf(identity).state; }
    // Gives one text per log row, for example "Hilfe|Aktiviert|sender|recipient|Gesendet". Sorting
    // is by Zeitpunkt alone, so the order of rows with equal times is not defined; a caller that
    // expects a fixed order must sort the result itself.
    QStringList alarmLog() {
        QStringList rows;
        for (QSqlQuery q = db().select(QStringLiteral(
                 "SELECT Typ, Event, Absender, Ziel, Richtung FROM AlarmLog ORDER BY Zeitpunkt"));
             q.next();)
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString()}
                        .join(QLatin1Char('|'));
        return rows;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so no row sees the
    // roster, the messages or the rights left by another.
    void init() {
        data = std::make_unique<test::DataModuleFixture>();
        QVERIFY(data->open());
        auto fake = std::make_unique<test::FakeTethering>();
        // The pointer has to be taken before the std::move below, which leaves fake empty.
        net = fake.get();
        network = std::make_unique<ColleagueNetwork>(
            std::move(fake), db(), Own, QStringLiteral("geheim"), QStringLiteral("Zentrale"));
        // Comes after the setup, so that a box shown while the data module and the network start
        // is not counted in the test.
        boxes.clear();
    }
    void cleanup() {
        // The network was given a reference to the data module's database, so it must go first; in
        // the other order it would be torn down with its database already gone. From here on net
        // dangles.
        network.reset();
        data.reset();
    }

    void pairingFillsRosterAndColleagueTableOnce() {
        // Nothing but the constructor has run yet, so the own identity, the password, the group
        // and the single auto-connect must all come from constructing the network.
        QCOMPARE(net->text(), Own);
        QCOMPARE(net->m_password, QStringLiteral("geheim"));
        QCOMPARE(net->m_group, QStringLiteral("Zentrale"));
        QCOMPARE(net->autoConnects, 1);
        QSignalSpy joined(network.get(), &ColleagueNetwork::colleagueJoined);
        net->pair(Carla);
        net->pair(Bert, true);
        net->pair(Bert); // paired from both sides: still one colleague, the first tag
        // Three pair() calls with two identities: the roster, the signal and the table must all
        // count two.
        QCOMPARE(network->roster().size(), 2);
        QCOMPARE(joined.size(), 2);
        // Tags follow the order of pairing. Carla came first, so Bert has 2, and pairing him again
        // must not give him a new one.
        QCOMPARE(colleagueOf(Bert).tag, 2);
        QCOMPARE(notesOf(Bert), QStringLiteral("... ist erreichbar"));
        QCOMPARE(stateOf(Bert), PresenceState::Reachable);

        // The row is found by the whole identity text. Its first three values are the parts of
        // "Cramer, Bert - 12"; the identifier is the one from the service.
        QSqlQuery row = db().select(
            QStringLiteral(
                "SELECT Name, Vorname, Nebenstelle, Identifier, CallState, CallPopup, Hilfe "
                "FROM QVNTether WHERE ManagerText = :T"),
            {{QStringLiteral("T"), Bert}});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("Cramer"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("Bert"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("12"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("ID-12"));
        // These are the rights a new colleague starts with: call states and the help alarm are
        // sent, the pop-up is off. Other tests build on this and change just the right they are
        // about.
        QCOMPARE(row.value(4).toString(), QStringLiteral("T"));
        QCOMPARE(row.value(5).toString(), QStringLiteral("F"));
        QCOMPARE(row.value(6).toString(), QStringLiteral("T"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM QVNTether")).toInt(), 2);
        QCOMPARE(network->identifierOf(Bert), QStringLiteral("ID-12"));
    }

    // The values have the form "STATE;partner". The sender is freshly paired in each row, so
    // "reachable" is both the starting state and what an unknown word leaves in place.
    void callStatesChangeTheSendersState_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<PresenceState>("state");
        QTest::addColumn<QString>("notes");
        const auto inCall = PresenceState::InCall;
        const auto ringing = PresenceState::Ringing;
        const auto reachable = PresenceState::Reachable;
        QTest::newRow("connect") << "CONNECT;Meier" << inCall << "im Gespräch mit: Meier";
        QTest::newRow("begin no partner") << "BEGIN;" << inCall << "... ist im Gespräch";
        // The button words come without a ";" and so without a partner field; the notes then fall
        // back to the general text, as with the empty partner of "BEGIN;".
        QTest::newRow("busy button") << "CS_BUSY" << inCall << "... ist im Gespräch";
        QTest::newRow("ringing") << "CALL;0221 4711" << ringing << "0221 4711 ruft...";
        QTest::newRow("ringing no partner") << "CALL;" << ringing << "... wird angerufen";
        // The value is split at each ";", giving "CALL", "Meier" and " Hans". The notes use the
        // second field alone, so the rest of the name is not shown.
        QTest::newRow("partner with ;") << "CALL;Meier; Hans" << ringing << "Meier ruft...";
        // The second field "0" must not appear in the notes: a partner is of no interest once the
        // call has ended.
        QTest::newRow("end") << "END;0" << reachable << "... ist erreichbar";
        QTest::newRow("free button") << "CS_FREE" << reachable << "... ist erreichbar";
        QTest::newRow("lower case is unknown")
            << "connect;Meier" << reachable << "... ist erreichbar";
    }
    void callStatesChangeTheSendersState() {
        QFETCH(QString, value);
        QFETCH(PresenceState, state);
        QFETCH(QString, notes);
        const ManagerInfo bert = net->pair(Bert);
        // The spy is set up after pairing, so it counts just what the received message causes.
        QSignalSpy changed(network.get(), &ColleagueNetwork::colleagueChanged);
        net->receive(bert, QStringLiteral("CallState;") + Bert, value);
        QCOMPARE(stateOf(Bert), state);
        QCOMPARE(notesOf(Bert), notes);
        // Even an unknown state is news: the view stamps the time of the message.
        QCOMPARE(changed.size(), 1);
    }

    void messagesOfStrangersOrUnknownKindsChangeNothing() {
        const ManagerInfo bert = net->pair(Bert);
        QSignalSpy changed(network.get(), &ColleagueNetwork::colleagueChanged);
        // Both messages come over Bert's connection. The sender is taken from the description, and
        // Carla, named there, is not paired; neither a new colleague nor a change to Bert may
        // follow.
        net->receive(bert, QStringLiteral("CallState;") + Carla, QStringLiteral("CONNECT;X"));
        // Here the sender is known but the kind is not. The value would be a valid call state, so
        // a network that ignored the kind would put Bert in a call.
        net->receive(bert, QStringLiteral("Gossip;") + Bert, QStringLiteral("CONNECT;X"));
        QCOMPARE(network->roster().size(), 1);
        QCOMPARE(notesOf(Bert), QStringLiteral("... ist erreichbar"));
        QCOMPARE(changed.size(), 0);
        QVERIFY(boxes.shown.isEmpty());
    }

    // Description and value are split at ";" by the application's splitter: the sender is the
    // description's second field, and an empty value shows the splitter's error box and is
    // handled with empty fields.
    void receivedTextsAreSplitIntoFields_data() {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("errorBoxes");
        const QString busy = QStringLiteral("im Gespräch mit: X");
        const QString free = QStringLiteral("... ist erreichbar");
        // Splits into "CallState", the identity and an empty third field. Fields after the second
        // have no effect, here and in the next row.
        QTest::newRow("trailing ;") << "CallState;" + Bert + ";"
                                    << "CONNECT;X" << busy << 0;
        QTest::newRow("third field") << "CallState;" + Bert + ";alt"
                                     << "CONNECT;X" << busy << 0;
        // An empty value leaves an empty state word, which is treated like any unknown one: the
        // state stays, and one error box is shown.
        QTest::newRow("empty call state") << "CallState;" + Bert << "" << free << 1;
        // With type and event both empty, the pattern "Alarm: TYPE wurde event" shrinks to two
        // spaces in the middle and one at the end. The blanks in the expected text are therefore
        // significant.
        QTest::newRow("empty alarm") << "AlarmState;" + Bert << ""
                                     << "Alarm:  wurde " << 1;
        QTest::newRow("empty chat") << "Chat;" + Bert << "" << free << 1;
        // The value is split before the sender is looked up, so the box appears even for a message
        // that is then dropped. The notes checked are still Bert's, which must be unchanged.
        QTest::newRow("empty, stranger") << "CallState;" + Carla << "" << free << 1;
    }
    void receivedTextsAreSplitIntoFields() {
        QFETCH(QString, description);
        QFETCH(QString, value);
        QFETCH(QString, notes);
        QFETCH(int, errorBoxes);
        const ManagerInfo bert = net->pair(Bert);
        QSignalSpy chats(network.get(), &ColleagueNetwork::chatReceived);
        net->receive(bert, description, value);
        QCOMPARE(notesOf(Bert), notes);
        // QStringList(n, text) holds n copies of the text, so 0 expects no box and 1 exactly one.
        QCOMPARE(boxes.exceptions(),
                 QStringList(errorBoxes, QStringLiteral("Fehler bei Bereichsprüfung")));
        // Holds for the "empty chat" row too: a chat line without text is not passed on.
        QCOMPARE(chats.size(), 0);
    }

    void chatLinesArriveWholeAndLeaveToTheirProgramOnly() {
        const ManagerInfo bert = net->pair(Bert);
        const ManagerInfo carla = net->pair(Carla);
        QSignalSpy chats(network.get(), &ColleagueNetwork::chatReceived);
        // Chat text must not go through the field splitting that call states get: here the ";"
        // belongs to the text and has to survive.
        net->receive(bert, QStringLiteral("Chat;") + Bert, QStringLiteral("Kaffee; um drei?"));
        QCOMPARE(chats.size(), 1);
        QCOMPARE(chats[0][0].value<Colleague>().identity, Bert);
        QCOMPARE(chats[0][1].toString(), QStringLiteral("Kaffee; um drei?"));
        // The identifier is matched without regard to case.
        QVERIFY(network->sendChat(QStringLiteral("id-12"), QStringLiteral("Gut; bis gleich")));
        // A chat line goes to the one colleague with this identifier, not to the whole group.
        QCOMPARE(net->sentTo(carla).size(), 0);
        QCOMPARE(net->sentTo(bert).size(), 1);
        QCOMPARE(net->sentTo(bert)[0].description, QStringLiteral("Chat;") + Own);
        QCOMPARE(net->sentTo(bert)[0].value, QStringLiteral("Gut; bis gleich"));
        // An identifier that nobody on the roster has makes sendChat() return false, and nothing
        // is sent: the total stays at the one message from before.
        QVERIFY(!network->sendChat(QStringLiteral("ID-99"), QStringLiteral("Hallo?")));
        QCOMPARE(net->sent.size(), 1);
    }

    void callStatesGoOnlyToColleaguesWithTheRight() {
        const ManagerInfo bert = net->pair(Bert);
        const ManagerInfo carla = net->pair(Carla);
        // The right is withdrawn after pairing and must count at the very next send, without
        // pairing again.
        db().exec(QStringLiteral("UPDATE QVNTether SET CallState = 'F' WHERE ManagerText = :T"),
                  {{QStringLiteral("T"), Carla}});
        // State and partner are joined by ";" without any escaping, so a ";" in the name goes out
        // as it is. A receiver that splits the value shows "Meier" alone.
        network->SendCallState(QStringLiteral("CALL"), QStringLiteral("Meier; Hans"));
        QCOMPARE(net->sentTo(carla).size(), 0);
        QCOMPARE(net->sentTo(bert).size(), 1);
        QCOMPARE(net->sentTo(bert)[0].description, QStringLiteral("CallState;") + Own);
        QCOMPARE(net->sentTo(bert)[0].value, QStringLiteral("CALL;Meier; Hans"));
        // Carla still reaches me.
        net->receive(carla, QStringLiteral("CallState;") + Carla, QStringLiteral("CONNECT;Z"));
        // The CallState right limits what is sent to Carla, not what is accepted from her.
        QCOMPARE(stateOf(Carla), PresenceState::InCall);
        // The diagnostics buttons reach everybody.
        network->SendCallStateToAll(QStringLiteral("CS_BUSY"));
        // Carla's right is still 'F' here, so this first message to her shows that
        // SendCallStateToAll() does not look at it. Without a partner, no ";" is added.
        QCOMPARE(net->sentTo(carla).size(), 1);
        QCOMPARE(net->sentTo(carla)[0].value, QStringLiteral("CS_BUSY"));
    }

    void ringingColleagueRaisesPopupOnlyWithItsRight() {
        const ManagerInfo bert = net->pair(Bert);
        QSignalSpy popup(network.get(), &ColleagueNetwork::callPopupRequested);
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        // CallPopup is 'F' for a new colleague, so the first ringing message changes the state
        // without asking for the pop-up.
        QCOMPARE(popup.size(), 0);
        db().exec(QStringLiteral("UPDATE QVNTether SET CallPopup = 'T'"));
        // Bert is already ringing from the first message. The pop-up is asked for all the same:
        // what counts is the message and the right at that moment, not a change of state.
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        QCOMPARE(popup.size(), 1);
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CONNECT;X"));
        // Still 1: with the right granted, a call that is answered does not raise the pop-up, just
        // a ringing one.
        QCOMPARE(popup.size(), 1);
    }

    void activatingDialsOrPicksUpTheExtension() {
        const ManagerInfo bert = net->pair(Bert);
        // This identity has no " - " part and thus no extension. It is on the roster, but there is
        // nothing to dial.
        net->pair(QStringLiteral("Ohne Nebenstelle"));
        QSignalSpy dial(network.get(), &ColleagueNetwork::dialRequested);
        QSignalSpy pickup(network.get(), &ColleagueNetwork::pickupRequested);
        network->activate(Bert);
        QCOMPARE(dial.size(), 1);
        QCOMPARE(dial[0][0].toString(), QStringLiteral("12"));
        // The colleague's state decides what activating does: a reachable one is dialled, a
        // ringing one has the call picked up. Both signals carry the extension "12", not the
        // identity.
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        network->activate(Bert);
        QCOMPARE(pickup.size(), 1);
        QCOMPARE(pickup[0][0].toString(), QStringLiteral("12"));
        network->activate(QStringLiteral("Ohne Nebenstelle"));
        network->activate(Carla); // not paired
        // The sum is one dial and one pick-up from Bert. Activating a colleague without an
        // extension or one who is not paired must add neither.
        QCOMPARE(dial.size() + pickup.size(), 2);
    }

    // The alarm goes to who has its right, with its configured text; each recipient gets its
    // log row. A received alarm is logged, noted and raised only when it is activated.
    void alarmsFollowTheirRightsAndAreLogged() {
        const ManagerInfo bert = net->pair(Bert);
        const ManagerInfo carla = net->pair(Carla);
        // Each alarm type has its own right column. Taking away Polizei leaves Carla's other alarm
        // rights alone.
        db().exec(QStringLiteral("UPDATE QVNTether SET Polizei = 'F' WHERE ManagerText = :T"),
                  {{QStringLiteral("T"), Carla}});
        network->SendAlarm(QStringLiteral("Polizei"), QStringLiteral("Aktiviert"));
        QCOMPARE(net->sentTo(carla).size(), 0);
        QCOMPARE(net->sentTo(bert).size(), 1);
        // The value is "type;event;text". The text here is the one configured for Polizei;
        // SendAlarm() is not given it by the caller.
        QCOMPARE(net->sentTo(bert)[0].description, QStringLiteral("AlarmState;") + Own);
        QCOMPARE(net->sentTo(bert)[0].value,
                 QStringLiteral("Polizei;Aktiviert;Hilfe! - Bitte die Polizei rufen."));
        // A reply goes to the one named recipient and carries no text, but the ";" before the
        // empty third field stays, so the receiver still finds three fields.
        network->SendAlarmReply(QStringLiteral("Feuer"), QStringLiteral("Bestätigt"), Carla);
        QCOMPARE(net->sentTo(carla).size(), 1);
        QCOMPARE(net->sentTo(carla)[0].value, QStringLiteral("Feuer;Bestätigt;"));

        QSignalSpy raised(network.get(), &ColleagueNetwork::alarmRaised);
        // The three fields are used separately: the note shows the type in capitals and the event
        // in small letters, while the signal passes type and text as they came.
        net->receive(bert, QStringLiteral("AlarmState;") + Bert,
                     QStringLiteral("Hilfe;Aktiviert;Bitte kommen"));
        QCOMPARE(notesOf(Bert), QStringLiteral("Alarm: HILFE wurde aktiviert"));
        QCOMPARE(raised.size(), 1);
        QCOMPARE(raised[0][0].value<Colleague>().identity, Bert);
        QCOMPARE(raised[0][1].toString(), QStringLiteral("Hilfe"));
        QCOMPARE(raised[0][2].toString(), QStringLiteral("Bitte kommen"));
        // A refusal replaces the note but is no new alarm, so the signal count below stays at 1.
        net->receive(bert, QStringLiteral("AlarmState;") + Bert,
                     QStringLiteral("Hilfe;Abgelehnt;"));
        QCOMPARE(notesOf(Bert), QStringLiteral("Alarm: HILFE wurde abgelehnt"));
        QCOMPARE(raised.size(), 1);
        // Rows of one moment come in any order.
        QStringList log = alarmLog();
        // Both lists are sorted, so the comparison checks which rows exist and not their order.
        // Carla has no Polizei row, as that alarm was not sent to her; in received rows sender and
        // recipient change places.
        log.sort();
        QStringList expected{QStringLiteral("Polizei|Aktiviert|%1|%2|Gesendet").arg(Own, Bert),
                             QStringLiteral("Feuer|Bestätigt|%1|%2|Gesendet").arg(Own, Carla),
                             QStringLiteral("Hilfe|Aktiviert|%1|%2|Empfangen").arg(Bert, Own),
                             QStringLiteral("Hilfe|Abgelehnt|%1|%2|Empfangen").arg(Bert, Own)};
        expected.sort();
        QCOMPARE(log, expected);
    }

    // An alarm to many goes into the log in one go: a row per recipient in the order sent,
    // none lost to the rows of the same moment already there (an alarm sent again at once).
    void alarmToManyKeepsEveryRowInOrder() {
        // Writes through the store directly. The log takes plain recipient texts, so nobody has to
        // be paired for this.
        ColleagueStore& store = network->store();
        const QDateTime when = QDateTime::currentDateTime();
        QStringList recipients;
        // Gives "Kollege 00 - 100" to "Kollege 59 - 159", all different, so a lost, repeated or
        // misplaced row shows in the comparison.
        for (int i = 0; i < 60; ++i)
            recipients
                << QStringLiteral("Kollege %1 - %2").arg(i, 2, 10, QLatin1Char('0')).arg(100 + i);
        // Sorts by Zeitpunkt and nothing else. The recipients come back reliably in the order sent
        // only if the stored times rise from row to row, although all rows were written with one
        // and the same time.
        const auto written = [&] {
            QStringList rows;
            for (QSqlQuery q = db().select(QStringLiteral(
                     "SELECT Ziel FROM AlarmLog WHERE Typ = 'Hilfe' ORDER BY Zeitpunkt"));
                 q.next();)
                rows << q.value(0).toString();
            return rows;
        };
        store.WriteAlarmLogs(QStringLiteral("Hilfe"), QStringLiteral("Aktiviert"), Own, recipients,
                             QStringLiteral("Gesendet"), when);
        QCOMPARE(written(), recipients);
        // Uses the same time again. The 60 new rows must neither replace the first 60 nor mix with
        // them: sorted by Zeitpunkt, the whole list follows itself, 120 rows in all.
        store.WriteAlarmLogs(QStringLiteral("Hilfe"), QStringLiteral("Aktiviert"), Own, recipients,
                             QStringLiteral("Gesendet"), when);
        QCOMPARE(written(), recipients + recipients);
    }

    void unpairingDropsColleagueAndIdentifier() {
        const ManagerInfo bert = net->pair(Bert);
        QSignalSpy leaving(network.get(), &ColleagueNetwork::colleagueLeaving);
        // Unpairing goes by the service's identifier, not by the identity text.
        net->unpairManager(bert.identifier);
        QCOMPARE(leaving.size(), 1);
        QVERIFY(network->roster().isEmpty());
        // There is one row in the table, so no WHERE is needed. The identifier has to be NULL,
        // which marks a colleague who is known but not connected.
        QVERIFY(db().scalar(QStringLiteral("SELECT Identifier FROM QVNTether")).isNull());
        // The colleague and its rights stay.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM QVNTether")).toInt(), 1);
        // Pairing again fills the identifier of the existing row, so rights set earlier apply
        // again.
        net->pair(Bert);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Identifier FROM QVNTether")).toString(),
                 QStringLiteral("ID-12"));
    }

    // Two identities that share their first 32 characters keep their own rows and rights.
    void longIdentitiesKeepTheirOwnRows() {
        // The two texts are alike up to the last of their 38 characters, so a comparison or a
        // column that cut them shorter would make them one colleague.
        const QString wilma = QStringLiteral("Müller-Lüdenscheidt, Wilhelmine - 4711");
        const QString wilhelm = QStringLiteral("Müller-Lüdenscheidt, Wilhelmine - 4712");
        const ManagerInfo first = net->pair(wilma);
        const ManagerInfo second = net->pair(wilhelm);
        net->unpairManager(first.identifier);
        net->pair(wilma); // found again by its whole text, not inserted twice
        QStringList stored;
        for (QSqlQuery q = db().select(
                 QStringLiteral("SELECT ManagerText FROM QVNTether ORDER BY ManagerText"));
             q.next();)
            stored << q.value(0).toString();
        // The part after the first hyphen counts as the extension, and here that hyphen is in the
        // surname. The expected text below starts two characters after it, where " - " would have
        // had its blank but "L" is lost, and ends after 20 characters: "üdenscheidt, Wilhelm".
        QCOMPARE(stored, (QStringList{wilma, wilhelm}));
        // A hyphen in the name moves the parts, as the identity rule says.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Nebenstelle FROM QVNTether WHERE "
                                            "ManagerText = :T"),
                             {{QStringLiteral("T"), wilma}})
                     .toString(),
                 QStringLiteral("üdenscheidt, Wilhelmine - 4711").left(20));
        // Changes one of the two near-equal rows. The call state must then reach the other
        // identity and nobody else, which gives exactly one message in total.
        db().exec(QStringLiteral("UPDATE QVNTether SET CallState = 'F' WHERE ManagerText = :T"),
                  {{QStringLiteral("T"), wilhelm}});
        network->SendCallState(QStringLiteral("BEGIN"), QString());
        QCOMPARE(net->sentTo(second).size(), 0);
        QCOMPARE(net->sent.size(), 1);
    }

    void closeForGoodUnpairsAndClearsIdentifiers() {
        net->pair(Bert);
        net->pair(Carla);
        // Must take back all pairings on both sides: the service's list, the roster and the table.
        // An identifier set to an empty text instead of NULL would still be counted by the query
        // below.
        network->closeForGood();
        QVERIFY(net->pairedManagers().isEmpty());
        QVERIFY(network->roster().isEmpty());
        QCOMPARE(db().scalar(QStringLiteral(
                                 "SELECT count(*) FROM QVNTether WHERE Identifier IS NOT NULL"))
                     .toInt(),
                 0);
    }

    // The page's texts become where the peer service looks, or the reason it cannot.
    void settingsTextsBecomeThePeerNetwork_data() {
        // An empty refusal means the settings must be accepted; any other is the exact error text
        // expected.
        QTest::addColumn<QString>("multicast");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("peers");
        QTest::addColumn<QString>("refusal");
        // The blanks around the address are dropped, and the comma at the end of the peer list
        // does not make an empty peer.
        QTest::newRow("as typed") << " 239.1.2.3 "
                                  << "4000"
                                  << "10.0.0.7, 10.0.0.8,"
                                  << "";
        QTest::newRow("not multicast")
            << "10.1.2.3"
            << "4000"
            << ""
            << "Die Multicast-Adresse \"10.1.2.3\" ist keine IPv4-Multicast-Adresse.";
        QTest::newRow("no address")
            << ""
            << "4000"
            << ""
            << "Die Multicast-Adresse \"\" ist keine IPv4-Multicast-Adresse.";
        // 0 and 65536 lie just outside the range of 1 to 65535 on either side.
        QTest::newRow("port 0") << "239.1.2.3"
                                << "0"
                                << ""
                                << "Der Port \"0\" ist ungültig (1 bis 65535).";
        QTest::newRow("port too large") << "239.1.2.3"
                                        << "65536"
                                        << ""
                                        << "Der Port \"65536\" ist ungültig (1 bis 65535).";
        // The first peer is valid, so the message must name the one entry that is not.
        QTest::newRow("peer by name") << "239.1.2.3"
                                      << "4000"
                                      << "10.0.0.7, pc-2"
                                      << "\"pc-2\" ist keine IPv4-Adresse.";
        QTest::newRow("peer IPv6") << "239.1.2.3"
                                   << "4000"
                                   << "::1"
                                   << "\"::1\" ist keine IPv4-Adresse.";
    }
    void settingsTextsBecomeThePeerNetwork() {
        QFETCH(QString, multicast);
        QFETCH(QString, port);
        QFETCH(QString, peers);
        QFETCH(QString, refusal);
        ColleagueSettings settings;
        settings.multicast = multicast;
        settings.port = port;
        settings.peers = peers;
        // The blanks are there in each row; the accepted one expects "lo" without them.
        settings.adapter = QStringLiteral(" lo ");
        try {
            // The local variable hides the member of the same name; no ColleagueNetwork is
            // involved here.
            const PeerNetwork network = settings.peerNetwork();
            // Reached only when nothing was thrown, so it fails a row whose settings should have
            // been refused. The other way round, a refusal of the valid row fails in the catch
            // block, where the message is compared with an empty text. The checks that follow
            // therefore apply to the "as typed" row alone.
            QCOMPARE(refusal, QString());
            QCOMPARE(network.multicastGroup, QHostAddress(QStringLiteral("239.1.2.3")));
            QCOMPARE(network.port, quint16(4000));
            QCOMPARE(network.adapter, QStringLiteral("lo"));
            QCOMPARE(network.staticPeers,
                     (QStringList{QStringLiteral("10.0.0.7"), QStringLiteral("10.0.0.8")}));
        } catch (const Error& e) {
            QCOMPARE(e.message(), refusal);
        }
    }

    void identityIsWholeOnlyWithAllThreeParts() {
        ColleagueSettings settings;
        settings.name = QStringLiteral("Berg");
        settings.vorname = QStringLiteral("Anna");
        // Name and first name without an extension are not enough; once all three are set,
        // identity() must build exactly the form that the network takes as its own identity.
        QVERIFY(!settings.identityComplete());
        settings.nebenstelle = QStringLiteral("11");
        QVERIFY(settings.identityComplete());
        QCOMPARE(settings.identity(), Own);
    }
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstColleagueProtocol)
#include "tst_colleagueprotocol.moc"
