// The presence panel over a scripted tethering service and a real data module: pairing and
// the colleague table, the call-state messages and their rights, pop-up, dial and pick-up,
// unpairing, and identities that share a long beginning.
#include "DataModuleFixture.h"
#include "FakeTethering.h"
#include "ScriptedPrompter.h"
#include "colleagues/LookupBar.h"
#include "colleagues/PresenceList.h"
#include "colleagues/TDFChats.h"
#include "colleagues/TDFTethUse.h"
#include "data/DbConnection.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace qvn;

namespace {
const QString Own = QStringLiteral("Berg, Anna - 11");
const QString Bert = QStringLiteral("Cramer, Bert - 12");
const QString Carla = QStringLiteral("Dorn, Carla - 13");
} // namespace

class TstPresence : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DataModuleFixture> data;
    test::FakeTethering* net = nullptr;
    std::unique_ptr<TDFTethUse> panel;
    test::ScriptedPrompter boxes;

    DbConnection& db() { return data->dm.Database(); }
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
        panel.reset();
        data.reset();
    }

    void pairingFillsListAndColleagueTableOnce() {
        QCOMPARE(net->text(), Own);
        QCOMPARE(net->m_password, QStringLiteral("geheim"));
        QCOMPARE(net->m_group, QStringLiteral("Zentrale"));
        QCOMPARE(net->autoConnects, 1);
        net->pair(Carla);
        net->pair(Bert, true);
        net->pair(Bert); // paired from both sides: still one item, the first tag
        QCOMPARE(panel->AdvSLBPraesenz->count(), 2);
        QCOMPARE(panel->AdvSLBPraesenz->item(0)->text(), Bert); // sorted
        QCOMPARE(itemOf(Bert)->data(PresenceList::TagRole).toInt(), 2);
        QCOMPARE(notesOf(Bert), QStringLiteral("... ist erreichbar"));
        QCOMPARE(graphicOf(Bert), PresenceList::Reachable);
        QCOMPARE(panel->AdvSLBPraesenz->footerCaption(), QStringLiteral("Präsenz [2]"));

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
        QCOMPARE(row.value(4).toString(), QStringLiteral("T"));
        QCOMPARE(row.value(5).toString(), QStringLiteral("F"));
        QCOMPARE(row.value(6).toString(), QStringLiteral("T"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM QVNTether")).toInt(), 2);
    }

    void callStatesShowOnTheSendersItem_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("graphic");
        QTest::addColumn<QString>("notes");
        QTest::newRow("connect") << "CONNECT;Meier" << 0 << "im Gespräch mit: Meier";
        QTest::newRow("begin no partner") << "BEGIN;" << 0 << "... ist im Gespräch";
        QTest::newRow("busy button") << "CS_BUSY" << 0 << "... ist im Gespräch";
        QTest::newRow("ringing") << "CALL;0221 4711" << 6 << "0221 4711 ruft...";
        QTest::newRow("ringing no partner") << "CALL;" << 6 << "... wird angerufen";
        QTest::newRow("partner with ;") << "CALL;Meier; Hans" << 6 << "Meier ruft...";
        QTest::newRow("end") << "END;0" << 5 << "... ist erreichbar";
        QTest::newRow("free button") << "CS_FREE" << 5 << "... ist erreichbar";
        QTest::newRow("lower case is unknown") << "connect;Meier" << 5 << "... ist erreichbar";
    }
    void callStatesShowOnTheSendersItem() {
        QFETCH(QString, value);
        QFETCH(int, graphic);
        QFETCH(QString, notes);
        const ManagerInfo bert = net->pair(Bert);
        net->receive(bert, QStringLiteral("CallState;") + Bert, value);
        QCOMPARE(graphicOf(Bert), graphic);
        QCOMPARE(notesOf(Bert), notes);
    }

    void messagesOfStrangersOrUnknownKindsChangeNothing() {
        const ManagerInfo bert = net->pair(Bert);
        net->receive(bert, QStringLiteral("CallState;") + Carla, QStringLiteral("CONNECT;X"));
        net->receive(bert, QStringLiteral("Gossip;") + Bert, QStringLiteral("CONNECT;X"));
        QCOMPARE(panel->AdvSLBPraesenz->count(), 1);
        QCOMPARE(notesOf(Bert), QStringLiteral("... ist erreichbar"));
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
        QTest::newRow("trailing ;") << "CallState;" + Bert + ";"
                                    << "CONNECT;X" << busy << 0;
        QTest::newRow("third field") << "CallState;" + Bert + ";alt"
                                     << "CONNECT;X" << busy << 0;
        QTest::newRow("empty call state") << "CallState;" + Bert << "" << free << 1;
        QTest::newRow("empty alarm") << "AlarmState;" + Bert << ""
                                     << "Alarm:  wurde " << 1;
        QTest::newRow("empty chat") << "Chat;" + Bert << "" << free << 1;
        QTest::newRow("empty, stranger") << "CallState;" + Carla << "" << free << 1;
    }
    void receivedTextsAreSplitIntoFields() {
        QFETCH(QString, description);
        QFETCH(QString, value);
        QFETCH(QString, notes);
        QFETCH(int, errorBoxes);
        const ManagerInfo bert = net->pair(Bert);
        net->receive(bert, description, value);
        QCOMPARE(notesOf(Bert), notes);
        QCOMPARE(boxes.exceptions(),
                 QStringList(errorBoxes, QStringLiteral("Fehler bei Bereichsprüfung")));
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
        QCOMPARE(net->sentTo(bert)[0].value, QStringLiteral("CALL;Meier; Hans"));
        // Carla still reaches me.
        net->receive(carla, QStringLiteral("CallState;") + Carla, QStringLiteral("CONNECT;Z"));
        QCOMPARE(graphicOf(Carla), PresenceList::InCall);
        // The diagnostics buttons reach everybody.
        panel->SendCallStateToAll(QStringLiteral("CS_BUSY"));
        QCOMPARE(net->sentTo(carla).size(), 1);
    }

    void ringingColleagueRaisesPopupOnlyWithItsRight() {
        const ManagerInfo bert = net->pair(Bert);
        QSignalSpy popup(panel.get(), &TDFTethUse::callPopupRequested);
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        QCOMPARE(popup.size(), 0);
        db().exec(QStringLiteral("UPDATE QVNTether SET CallPopup = 'T'"));
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        QCOMPARE(popup.size(), 1);
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CONNECT;X"));
        QCOMPARE(popup.size(), 1);
    }

    void clickDialsOrPicksUpTheExtension() {
        const ManagerInfo bert = net->pair(Bert);
        net->pair(QStringLiteral("Ohne Nebenstelle"));
        QSignalSpy dial(panel.get(), &TDFTethUse::dialRequested);
        QSignalSpy pickup(panel.get(), &TDFTethUse::pickupRequested);
        const int row = panel->AdvSLBPraesenz->rowOf(Bert);
        Q_EMIT panel->AdvSLBPraesenz->graphicLeftClicked(row);
        QCOMPARE(dial.size(), 1);
        QCOMPARE(dial[0][0].toString(), QStringLiteral("12"));
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        Q_EMIT panel->AdvSLBPraesenz->graphicLeftClicked(row);
        QCOMPARE(pickup.size(), 1);
        QCOMPARE(pickup[0][0].toString(), QStringLiteral("12"));
        Q_EMIT panel->AdvSLBPraesenz->graphicLeftClicked(
            panel->AdvSLBPraesenz->rowOf(QStringLiteral("Ohne Nebenstelle")));
        QCOMPARE(dial.size() + pickup.size(), 2);
    }

    void lookupBarJumpsToTheFirstColleagueOfALetter() {
        for (const QString& colleague :
             {Bert, Carla, QStringLiteral("Dahl, Dora - 14"), QStringLiteral("Özdemir, Ali - 15"),
              QStringLiteral("3. Stock, Empfang - 16")})
            net->pair(colleague);
        panel->resize(300, 600);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        LookupBar* bar = panel->LookupBarPraesenz;
        QVERIFY(bar->isVisible());
        // An umlaut counts under its base letter, a digit under "#".
        QCOMPARE(bar->activeLetters(), QStringLiteral("CDO#"));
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
        panel->PULookupBar->trigger();
        QVERIFY(!bar->isVisible());
        panel->PULookupBar->trigger();
        QVERIFY(bar->isVisible());
    }

    void unpairingDropsItemAndIdentifier() {
        const ManagerInfo bert = net->pair(Bert);
        net->unpairManager(bert.identifier);
        QCOMPARE(panel->AdvSLBPraesenz->count(), 0);
        QVERIFY(db().scalar(QStringLiteral("SELECT Identifier FROM QVNTether")).isNull());
        // The colleague and its rights stay.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM QVNTether")).toInt(), 1);
        net->pair(Bert);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Identifier FROM QVNTether")).toString(),
                 QStringLiteral("ID-12"));
    }

    // Two identities that share their first 32 characters keep their own rows and rights.
    void longIdentitiesKeepTheirOwnRows() {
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
        QCOMPARE(stored, (QStringList{wilma, wilhelm}));
        // A hyphen in the name moves the parts, as the identity rule says.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Nebenstelle FROM QVNTether WHERE "
                                            "ManagerText = :T"),
                             {{QStringLiteral("T"), wilma}})
                     .toString(),
                 QStringLiteral("üdenscheidt, Wilhelmine - 4711").left(20));
        db().exec(QStringLiteral("UPDATE QVNTether SET CallState = 'F' WHERE ManagerText = :T"),
                  {{QStringLiteral("T"), wilhelm}});
        panel->SendCallState(QStringLiteral("BEGIN"), QString());
        QCOMPARE(net->sentTo(second).size(), 0);
        QCOMPARE(net->sent.size(), 1);
    }

    // The chat host's page list, always beside the tabs, names every conversation in tab
    // order with the current one checked, and brings the chosen one to the front.
    void chatPageListReachesEveryConversation() {
        net->pair(Carla);
        net->pair(Bert);
        panel->OpenChatWith(panel->AdvSLBPraesenz->rowOf(Carla));
        panel->OpenChatWith(panel->AdvSLBPraesenz->rowOf(Bert));
        TDFChats* host = panel->chats();
        QVERIFY(host && host->isVisible());
        QVERIFY(host->PageList->isVisible());
        QMenu* pages = host->PageList->menu();
        const auto listed = [&] {
            Q_EMIT pages->aboutToShow();
            QStringList rows;
            for (QAction* page : pages->actions())
                rows << (page->isChecked() ? "* " : "  ") + page->text();
            return rows;
        };
        QCOMPARE(listed(), (QStringList{"* " + Bert, "  " + Carla}));
        pages->actions().at(1)->trigger();
        QCOMPARE(host->PCChats->currentWidget()->windowTitle(), Carla);
        QCOMPARE(listed(), (QStringList{"  " + Bert, "* " + Carla}));
    }

    void realCloseUnpairsAndClearsIdentifiers() {
        net->pair(Bert);
        net->pair(Carla);
        panel->Tag = 1;
        QVERIFY(panel->close());
        QVERIFY(net->pairedManagers().isEmpty());
        QCOMPARE(db().scalar(QStringLiteral(
                                 "SELECT count(*) FROM QVNTether WHERE Identifier IS NOT NULL"))
                     .toInt(),
                 0);
    }

    void userCloseAsksToDockInstead() {
        QSignalSpy dock(panel.get(), &TDFTethUse::dockRequested);
        panel->show();
        QVERIFY(!panel->close());
        QCOMPARE(dock.size(), 1);
    }
};

QTEST_MAIN(TstPresence)
#include "tst_presence.moc"
