// The presence panel over a scripted tethering service and a real data module: pairing and
// the colleague table, the call-state messages and their rights, pop-up, dial and pick-up,
// unpairing, and identities longer than the table's key.
#include "DataModuleFixture.h"
#include "FakeTethering.h"
#include "ScriptedPrompter.h"
#include "colleagues/LookupBar.h"
#include "colleagues/PresenceList.h"
#include "colleagues/TDFTethUse.h"
#include "data/DbConnection.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qvn;

namespace {
// Own is the identity of the panel under test; the other two are colleagues that the scripted
// service lets appear.
const QString Own = QStringLiteral("Berg, Anna - 11");
const QString Bert = QStringLiteral("Cramer, Bert - 12");
const QString Carla = QStringLiteral("Dorn, Carla - 13");
} // namespace

// The scripted service stands in for the network: pair, receive and unpairManager act on the panel
// within the call, so the checks follow directly without waiting. What the panel sends is
// collected in the service and read back through sentTo or sent.
class TstPresence : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DataModuleFixture> data;
    // Not owned: the panel holds the service, so this pointer is valid only from init until
    // cleanup resets the panel.
    test::FakeTethering* net = nullptr;
    std::unique_ptr<TDFTethUse> panel;
    test::ScriptedPrompter boxes;

    DbConnection& db() { return data->dm.Database(); }
    // Gives null for a caption that is not in the list. notesOf and graphicOf use the result
    // unchecked, so they may only be called for a paired colleague.
    QListWidgetItem* itemOf(const QString& caption) {
        const int row = panel->AdvSLBPraesenz->rowOf(caption);
        return row < 0 ? nullptr : panel->AdvSLBPraesenz->item(row);
    }
    QString notesOf(const QString& caption) {
        return itemOf(caption)->data(PresenceList::NotesRole).toString();
    }
    int graphicOf(const QString& caption) {
        return itemOf(caption)->data(PresenceList::GraphicRole).toInt();
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so each starts with a new panel and an
    // empty list, and tags count from 1 again.
    void init() {
        data = std::make_unique<test::DataModuleFixture>();
        QVERIFY(data->open());
        auto fake = std::make_unique<test::FakeTethering>();
        net = fake.get();
        panel = std::make_unique<TDFTethUse>(std::move(fake), db(), Own, QStringLiteral("geheim"),
                                             QStringLiteral("Zentrale"));
        boxes.clear();
    }
    void cleanup() {
        // The panel uses the data module's connection, so it has to go first.
        panel.reset();
        data.reset();
    }

    void pairingFillsListAndColleagueTableOnce() {
        // Building the panel alone hands identity, password and group to the service and starts
        // the automatic connection once.
        QCOMPARE(net->text(), Own);
        QCOMPARE(net->m_password, QStringLiteral("geheim"));
        QCOMPARE(net->m_group, QStringLiteral("Zentrale"));
        QCOMPARE(net->autoConnects, 1);
        // Carla is paired first and gets tag 1, Bert gets tag 2. Bert's second pairing must
        // neither add an item nor change that tag, which the check for 2 below proves.
        net->pair(Carla);
        net->pair(Bert, true);
        net->pair(Bert); // paired from both sides: still one item, the first tag
        QCOMPARE(panel->AdvSLBPraesenz->count(), 2);
        QCOMPARE(panel->AdvSLBPraesenz->item(0)->text(), Bert); // sorted
        QCOMPARE(itemOf(Bert)->data(PresenceList::TagRole).toInt(), 2);
        QCOMPARE(notesOf(Bert), QStringLiteral("... ist erreichbar"));
        QCOMPARE(graphicOf(Bert), PresenceList::Reachable);
        QCOMPARE(panel->AdvSLBPraesenz->footerCaption(), QStringLiteral("Präsenz [2]"));

        // The identity is split for the table: "Cramer, Bert - 12" gives Name "Cramer", Vorname
        // "Bert" and Nebenstelle "12".
        QSqlQuery row = db().select(
            QStringLiteral(
                "SELECT Name, Vorname, Nebenstelle, Identifier, CallState, CallPopup, Hilfe "
                "FROM QVNTether WHERE ManagerText = :T"),
            {{QStringLiteral("T"), Bert}});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("Cramer"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("Bert"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("12"));
        // The scripted service forms its identifiers from the extension, here "ID-12"; later tests
        // rely on this.
        QCOMPARE(row.value(3).toString(), QStringLiteral("ID-12"));
        // A new colleague starts with the right to get call states and help alarms, but without
        // the pop-up.
        QCOMPARE(row.value(4).toString(), QStringLiteral("T"));
        QCOMPARE(row.value(5).toString(), QStringLiteral("F"));
        QCOMPARE(row.value(6).toString(), QStringLiteral("T"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM QVNTether")).toInt(), 2);
    }

    // Each row gives a message value, the state word with an optional partner after ";", and the
    // graphic and note it must lead to. Graphic 0 stands for a colleague in a call, 6 for a
    // ringing one and 5 for a reachable one.
    void callStatesShowOnTheSendersItem_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("graphic");
        QTest::addColumn<QString>("notes");
        QTest::newRow("connect") << "CONNECT;Meier" << 0 << "im Gespräch mit: Meier";
        // With an empty partner field the note falls back to a text without a name.
        QTest::newRow("begin no partner") << "BEGIN;" << 0 << "... ist im Gespräch";
        QTest::newRow("busy button") << "CS_BUSY" << 0 << "... ist im Gespräch";
        QTest::newRow("ringing") << "CALL;0221 4711" << 6 << "0221 4711 ruft...";
        QTest::newRow("ringing no partner") << "CALL;" << 6 << "... wird angerufen";
        // The value is split at every ";" and only the second field is shown: "CALL;Meier; Hans"
        // gives "Meier".
        QTest::newRow("partner with ;") << "CALL;Meier; Hans" << 6 << "Meier ruft...";
        QTest::newRow("end") << "END;0" << 5 << "... ist erreichbar";
        QTest::newRow("free button") << "CS_FREE" << 5 << "... ist erreichbar";
        // State words are compared with case. An unknown one leaves the item as pairing set it,
        // which is the reachable state.
        QTest::newRow("lower case is unknown") << "connect;Meier" << 5 << "... ist erreichbar";
    }
    void callStatesShowOnTheSendersItem() {
        QFETCH(QString, value);
        QFETCH(int, graphic);
        QFETCH(QString, notes);
        const ManagerInfo bert = net->pair(Bert);
        // The description holds the kind of message and the sender's identity, and the identity
        // picks the item to change.
        net->receive(bert, QStringLiteral("CallState;") + Bert, value);
        QCOMPARE(graphicOf(Bert), graphic);
        QCOMPARE(notesOf(Bert), notes);
    }

    void messagesOfStrangersOrUnknownKindsChangeNothing() {
        const ManagerInfo bert = net->pair(Bert);
        // Three messages that must be ignored: one naming Carla, who has no item, one of an
        // unknown kind, and one with an empty value and so no state word.
        net->receive(bert, QStringLiteral("CallState;") + Carla, QStringLiteral("CONNECT;X"));
        net->receive(bert, QStringLiteral("Gossip;") + Bert, QStringLiteral("CONNECT;X"));
        net->receive(bert, QStringLiteral("CallState;") + Bert, QString());
        QCOMPARE(panel->AdvSLBPraesenz->count(), 1);
        QCOMPARE(notesOf(Bert), QStringLiteral("... ist erreichbar"));
        QVERIFY(boxes.shown.isEmpty());
    }

    void callStatesGoOnlyToColleaguesWithTheRight() {
        const ManagerInfo bert = net->pair(Bert);
        const ManagerInfo carla = net->pair(Carla);
        db().exec(QStringLiteral("UPDATE QVNTether SET CallState = 'F' WHERE ManagerText = :T"),
                  {{QStringLiteral("T"), Carla}});
        panel->SendCallState(QStringLiteral("CALL"), QStringLiteral("Meier; Hans"));
        QCOMPARE(net->sentTo(carla).size(), 0);
        QCOMPARE(net->sentTo(bert).size(), 1);
        QCOMPARE(net->sentTo(bert)[0].description, QStringLiteral("CallState;") + Own);
        // State word and partner are joined by ";" without any escaping, so a partner's own
        // semicolon travels as it is.
        QCOMPARE(net->sentTo(bert)[0].value, QStringLiteral("CALL;Meier; Hans"));
        // Carla still reaches me.
        net->receive(carla, QStringLiteral("CallState;") + Carla, QStringLiteral("CONNECT;Z"));
        QCOMPARE(graphicOf(Carla), PresenceList::InCall);
        // The diagnostics buttons reach everybody.
        panel->SendCallStateToAll(QStringLiteral("CS_BUSY"));
        // This is Carla's first message, since the earlier SendCallState skipped her;
        // SendCallStateToAll does not look at the right.
        QCOMPARE(net->sentTo(carla).size(), 1);
    }

    void ringingColleagueRaisesPopupOnlyWithItsRight() {
        const ManagerInfo bert = net->pair(Bert);
        QSignalSpy popup(panel.get(), &TDFTethUse::callPopupRequested);
        // The pop-up right is off for a new colleague, so ringing changes only the item.
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        QCOMPARE(popup.size(), 0);
        // The right is read anew with each message: changing the table is enough, without pairing
        // again.
        db().exec(QStringLiteral("UPDATE QVNTether SET CallPopup = 'T'"));
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        QCOMPARE(popup.size(), 1);
        // Only a ringing state asks for the pop-up; the connected call that follows must not raise
        // it a second time.
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CONNECT;X"));
        QCOMPARE(popup.size(), 1);
    }

    // A click on the graphic acts by the colleague's state: it dials the extension of a reachable
    // one and picks up the call of a ringing one.
    void clickDialsOrPicksUpTheExtension() {
        const ManagerInfo bert = net->pair(Bert);
        net->pair(QStringLiteral("Ohne Nebenstelle"));
        QSignalSpy dial(panel.get(), &TDFTethUse::dialRequested);
        QSignalSpy pickup(panel.get(), &TDFTethUse::pickupRequested);
        const int row = panel->AdvSLBPraesenz->rowOf(Bert);
        // The list's signal is emitted directly, which spares the test from finding the graphic's
        // position on screen.
        Q_EMIT panel->AdvSLBPraesenz->graphicLeftClicked(row);
        QCOMPARE(dial.size(), 1);
        QCOMPARE(dial[0][0].toString(), QStringLiteral("12"));
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        Q_EMIT panel->AdvSLBPraesenz->graphicLeftClicked(row);
        QCOMPARE(pickup.size(), 1);
        QCOMPARE(pickup[0][0].toString(), QStringLiteral("12"));
        // An identity without an extension leaves nothing to dial or pick up, so the sum stays at
        // one dial and one pick-up.
        Q_EMIT panel->AdvSLBPraesenz->graphicLeftClicked(
            panel->AdvSLBPraesenz->rowOf(QStringLiteral("Ohne Nebenstelle")));
        QCOMPARE(dial.size() + pickup.size(), 2);
    }

    void lookupBarJumpsToTheFirstColleagueOfALetter() {
        // The colleagues are paired out of order on purpose: Dahl comes after Dorn, so the jump to
        // "D" must follow the sorted list and not the order of pairing.
        for (const QString& colleague :
             {Bert, Carla, QStringLiteral("Dahl, Dora - 14"), QStringLiteral("Özdemir, Ali - 15"),
              QStringLiteral("3. Stock, Empfang - 16")})
            net->pair(colleague);
        panel->resize(300, 600);
        // The panel has to be on screen: isVisible is false for a child of a hidden window, and
        // the clicks need the letters laid out.
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        LookupBar* bar = panel->LookupBarPraesenz;
        QVERIFY(bar->isVisible());
        // An umlaut counts under its base letter, a digit under "#".
        QCOMPARE(bar->activeLetters(), QStringLiteral("CDO#"));
        // The cases run in this order on the same list, and the last depends on the one before it:
        // "A" has no colleague, so the current item remains the one that "#" selected.
        const struct {
            QChar letter;
            QString current;
        } cases[] = {{QLatin1Char('D'), QStringLiteral("Dahl, Dora - 14")},
                     {QLatin1Char('O'), QStringLiteral("Özdemir, Ali - 15")},
                     {QLatin1Char('#'), QStringLiteral("3. Stock, Empfang - 16")},
                     // a letter without colleague leaves the current one
                     {QLatin1Char('A'), QStringLiteral("3. Stock, Empfang - 16")}};
        for (const auto& c : cases) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->letterRect(c.letter).center());
            QCOMPARE(panel->AdvSLBPraesenz->currentItem()->text(), c.current);
        }
        // The bar follows the list: a colleague who goes takes the letter along.
        net->unpairManager(QStringLiteral("ID-15"));
        QCOMPARE(bar->activeLetters(), QStringLiteral("CD#"));
        // The menu action is a switch: the first trigger hides the bar, the second brings it back.
        panel->PULookupBar->trigger();
        QVERIFY(!bar->isVisible());
        panel->PULookupBar->trigger();
        QVERIFY(bar->isVisible());
    }

    void unpairingDropsItemAndIdentifier() {
        const ManagerInfo bert = net->pair(Bert);
        net->unpairManager(bert.identifier);
        QCOMPARE(panel->AdvSLBPraesenz->count(), 0);
        // A null Identifier marks a colleague who is known but not present. The row itself must
        // stay, since it holds the rights set for that colleague.
        QVERIFY(db().scalar(QStringLiteral("SELECT Identifier FROM QVNTether")).isNull());
        // The colleague and its rights stay.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM QVNTether")).toInt(), 1);
        // Pairing again fills the identifier of the existing row.
        net->pair(Bert);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Identifier FROM QVNTether")).toString(),
                 QStringLiteral("ID-12"));
    }

    // The table key holds 32 characters, while this identity has 38. Each lookup by identity must
    // cut the text in the same way, or it would miss the row.
    void longIdentityFindsItsCutRow() {
        const QString longText = QStringLiteral("Müller-Lüdenscheidt, Wilhelmine - 4711");
        const ManagerInfo wilma = net->pair(longText);
        net->unpairManager(wilma.identifier);
        net->pair(longText); // found again by its cut key, not inserted twice
        // One row after two pairings shows that the second found the first one's row. The key ends
        // after "Wilhelmine " and so lacks the extension.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM QVNTether")).toInt(), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ManagerText FROM QVNTether")).toString(),
                 longText.left(32));
        // A hyphen in the name moves the parts, as the identity rule says.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Nebenstelle FROM QVNTether")).toString(),
                 QStringLiteral("üdenscheidt, Wilhelmine - 4711").left(20));
        panel->SendCallState(QStringLiteral("BEGIN"), QString());
        // The right to call states is found through the cut key too; the message would not go out
        // if the full text were looked up.
        QCOMPARE(net->sent.size(), 1);
    }

    void realCloseUnpairsAndClearsIdentifiers() {
        net->pair(Bert);
        net->pair(Carla);
        // Tag 1 tells the panel that the program itself is closing it, so close succeeds instead
        // of asking to dock.
        panel->Tag = 1;
        QVERIFY(panel->close());
        QVERIFY(net->pairedManagers().isEmpty());
        // No identifier may outlast the panel, or the table would name colleagues as present when
        // nobody is paired.
        QCOMPARE(db().scalar(QStringLiteral(
                                 "SELECT count(*) FROM QVNTether WHERE Identifier IS NOT NULL"))
                     .toInt(),
                 0);
    }

    // Tag is left unset here, as when the user closes the window: the close is refused, the panel
    // stays open and dockRequested is emitted once.
    void userCloseAsksToDockInstead() {
        QSignalSpy dock(panel.get(), &TDFTethUse::dockRequested);
        panel->show();
        QVERIFY(!panel->close());
        QCOMPARE(dock.size(), 1);
    }
};

QTEST_MAIN(TstPresence)
#include "tst_presence.moc"
