// The presence panel as a view of the colleague network, over a scripted tethering service and
// a real data module: the sorted list with its state pictures, clicks that dial or pick up,
// the letter bar, the chat host's page list, and closing.
#include "DataModuleFixture.h"
#include "FakeTethering.h"
#include "ScriptedPrompter.h"
#include "colleagues/LookupBar.h"
#include "colleagues/PresenceList.h"
#include "colleagues/TDFChat.h"
#include "colleagues/TDFChats.h"
#include "colleagues/TDFTethChk.h"
#include "colleagues/TDFTethUse.h"
#include "data/DbConnection.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace qvn;

namespace {
// Own is the identity of the network under test, the other two are colleagues to pair. The number
// after the dash is what a click dials, and it also appears in the fake's identifiers, as in ID-13
// for Carla.
const QString Own = QStringLiteral("Berg, Anna - 11");
const QString Bert = QStringLiteral("Cramer, Bert - 12");
const QString Carla = QStringLiteral("Dorn, Carla - 13");
} // namespace

class TstPresence : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DataModuleFixture> data;
    // Borrowed pointer to the service that network owns. It is valid from init until cleanup
    // resets network.
    test::FakeTethering* net = nullptr;
    std::unique_ptr<ColleagueNetwork> network;
    std::unique_ptr<TDFTethUse> panel;
    test::ScriptedPrompter boxes;

    DbConnection& db() { return data->dm.Database(); }
    // Returns null when the list has no such caption, for which rowOf gives a negative row. Rows
    // shift as colleagues come and go, so the item is looked up afresh on each call.
    QListWidgetItem* itemOf(const QString& caption) {
        const int row = panel->AdvSLBPraesenz->rowOf(caption);
        return row < 0 ? nullptr : panel->AdvSLBPraesenz->item(row);
    }
    // Dereferences the item without a check, as graphicOf does, so the colleague must be paired
    // and in the list first.
    QString notesOf(const QString& caption) {
        return itemOf(caption)->data(PresenceList::NotesRole).toString();
    }
    int graphicOf(const QString& caption) {
        return itemOf(caption)->data(PresenceList::GraphicRole).toInt();
    }

private Q_SLOTS:
    // Qt Test runs this before each test function, so every test starts with a new database,
    // network and panel. The prompter outlives the tests and is therefore cleared by hand.
    void init() {
        data = std::make_unique<test::DataModuleFixture>();
        QVERIFY(data->open());
        auto fake = std::make_unique<test::FakeTethering>();
        // The raw pointer has to be taken before the move below leaves fake empty.
        net = fake.get();
        network = std::make_unique<ColleagueNetwork>(
            std::move(fake), db(), Own, QStringLiteral("geheim"), QStringLiteral("Zentrale"));
        panel = std::make_unique<TDFTethUse>(*network);
        boxes.clear();
    }
    // Takes things down against the order of their creation: the panel was built on the network,
    // and the network on the database in data.
    void cleanup() {
        panel.reset();
        network.reset();
        data.reset();
    }

    void pairedColleaguesShowSortedOnce() {
        net->pair(Carla);
        net->pair(Bert, true);
        net->pair(Bert); // paired from both sides: still one item, the first tag
        QCOMPARE(panel->AdvSLBPraesenz->count(), 2);
        QCOMPARE(panel->AdvSLBPraesenz->item(0)->text(), Bert); // sorted
        // Tags follow the order of pairing, Carla 1 and Bert 2, while rows follow the captions,
        // Bert 0 and Carla 1. A row must therefore not be used as a tag.
        QCOMPARE(itemOf(Bert)->data(PresenceList::TagRole).toInt(), 2);
        QCOMPARE(notesOf(Bert), QStringLiteral("... ist erreichbar"));
        QCOMPARE(graphicOf(Bert), PresenceList::Reachable);
        QCOMPARE(panel->AdvSLBPraesenz->footerCaption(), QStringLiteral("Präsenz [2]"));
        // A panel made while the network runs shows who is there already.
        TDFTethUse late(*network);
        QCOMPARE(late.AdvSLBPraesenz->count(), 2);
        QCOMPARE(late.AdvSLBPraesenz->item(0)->text(), Bert);
        // Carla has the same tag 1 in the second panel, so tags do not depend on when a panel was
        // made.
        QCOMPARE(late.AdvSLBPraesenz->item(1)->data(PresenceList::TagRole).toInt(), 1);
    }

    // The value carries a keyword and its argument around a semicolon: "CALL;0221 4711" gives
    // picture 6 and the note "0221 4711 ruft...". An empty value tells the test function to send
    // an alarm state instead of a call state.
    void callStatesShowOnTheSendersItem_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("graphic");
        QTest::addColumn<QString>("notes");
        QTest::newRow("connect") << "CONNECT;Meier" << 0 << "im Gespräch mit: Meier";
        QTest::newRow("ringing") << "CALL;0221 4711" << 6 << "0221 4711 ruft...";
        QTest::newRow("end") << "END;0" << 5 << "... ist erreichbar";
        // Picture 5 is what the pairing itself left behind; the alarm changes the note and nothing
        // else about the state shown.
        QTest::newRow("alarm keeps the picture") << "" << 5 << "Alarm: HILFE wurde deaktiviert";
    }
    void callStatesShowOnTheSendersItem() {
        QFETCH(QString, value);
        QFETCH(int, graphic);
        QFETCH(QString, notes);
        const ManagerInfo bert = net->pair(Bert);
        // Emptied first, so that the check further down proves that the message filled it again.
        itemOf(Bert)->setData(PresenceList::InfoRole, QString());
        // The colleague's caption follows the message type after a semicolon, and the panel finds
        // the item to change through it.
        if (value.isEmpty())
            net->receive(bert, QStringLiteral("AlarmState;") + Bert,
                         QStringLiteral("Hilfe;Deaktiviert;"));
        else
            net->receive(bert, QStringLiteral("CallState;") + Bert, value);
        QCOMPARE(graphicOf(Bert), graphic);
        QCOMPARE(notesOf(Bert), notes);
        QVERIFY(!itemOf(Bert)->data(PresenceList::InfoRole).toString().isEmpty());
        // The tooltip repeats caption and note on two lines, so it has to be renewed whenever the
        // note changes.
        QCOMPARE(itemOf(Bert)->toolTip(), Bert + QLatin1Char('\n') + notes);
    }

    void clickDialsOrPicksUpTheExtension() {
        const ManagerInfo bert = net->pair(Bert);
        net->pair(QStringLiteral("Ohne Nebenstelle"));
        QSignalSpy dial(network.get(), &ColleagueNetwork::dialRequested);
        QSignalSpy pickup(network.get(), &ColleagueNetwork::pickupRequested);
        // Taken after both pairings, because a new colleague could move Bert to another row.
        const int row = panel->AdvSLBPraesenz->rowOf(Bert);
        // The signal is emitted directly, which tests the panel's reaction without needing a
        // visible list or a mouse position.
        Q_EMIT panel->AdvSLBPraesenz->graphicLeftClicked(row);
        QCOMPARE(dial.size(), 1);
        QCOMPARE(dial[0][0].toString(), QStringLiteral("12"));
        // The same click now means something else: with a call ringing at Bert, his extension 12
        // is picked up and not dialled.
        net->receive(bert, QStringLiteral("CallState;") + Bert, QStringLiteral("CALL;X"));
        Q_EMIT panel->AdvSLBPraesenz->graphicLeftClicked(row);
        QCOMPARE(pickup.size(), 1);
        QCOMPARE(pickup[0][0].toString(), QStringLiteral("12"));
        // This caption has no number after a dash, so there is nothing to dial. The sum stays at
        // 2, one dial and one pickup from before.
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
        // The bar must be on screen and laid out before its visibility and the letter rectangles
        // can be relied on.
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
        LookupBar* bar = panel->LookupBarPraesenz;
        QVERIFY(bar->isVisible());
        // An umlaut counts under its base letter, a digit under "#".
        QCOMPARE(bar->activeLetters(), QStringLiteral("CDO#"));
        // Dahl and Dorn share the D, and the click goes to Dahl, who sorts first. The cases build
        // on one another: the last one expects the item chosen by "#", so their order matters.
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

    void unpairingDropsItemAndItsChat() {
        const ManagerInfo bert = net->pair(Bert);
        panel->OpenChatWith(panel->AdvSLBPraesenz->rowOf(Bert));
        QCOMPARE(panel->chats()->chatWindows().size(), 1);
        // A QPointer, because the window is destroyed during the test and a plain pointer would
        // not show it.
        QPointer<TDFChat> chat = panel->chats()->chatWindows().first();
        net->unpairManager(bert.identifier);
        QCOMPARE(panel->AdvSLBPraesenz->count(), 0);
        // The item is gone at once, but the window is deleted later from the event loop, hence the
        // wait.
        QVERIFY(QTest::qWaitFor([&] { return chat.isNull(); }, 1000));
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
        // Emits aboutToShow as QMenu does when it pops up, so that the entries are read as a user
        // would find them. The current page is marked with "* ", the others with two blanks.
        const auto listed = [&] {
            Q_EMIT pages->aboutToShow();
            QStringList rows;
            for (QAction* page : pages->actions())
                rows << (page->isChecked() ? "* " : "  ") + page->text();
            return rows;
        };
        // Carla's chat was opened first, yet Bert's tab stands before hers. Bert is checked
        // because his chat was opened last.
        QCOMPARE(listed(), (QStringList{"* " + Bert, "  " + Carla}));
        // Index 1 is Carla according to the listing just compared.
        pages->actions().at(1)->trigger();
        QCOMPARE(host->PCChats->currentWidget()->windowTitle(), Carla);
        QCOMPARE(listed(), (QStringList{"  " + Bert, "* " + Carla}));
    }

    // "Tethering Prüfen" shows the network's diagnostics while it is open and its buttons act
    // on the network.
    void diagnosticsWindowFollowsTheNetwork() {
        TDFTethChk check(network.get());
        net->pair(Bert); // not shown yet: not collected
        QVERIFY(check.TethMemoResult->toPlainText().isEmpty());
        // Collecting starts with showing the window, so Carla's pairing is recorded where Bert's
        // was not.
        check.show();
        const ManagerInfo carla = net->pair(Carla);
        QVERIFY(check.TethMemoResult->toPlainText().contains(
            QStringLiteral(" PairedToRemote : ID-13 host ") + Carla));
        check.ButCSBusy->click();
        // The busy button sends one message to a paired colleague, and the window notes the
        // recipient as P-13.
        QCOMPARE(net->sentTo(carla).size(), 1);
        QCOMPARE(net->sentTo(carla)[0].value, QStringLiteral("CS_BUSY"));
        QVERIFY(check.TethMemoResult->toPlainText().contains(QStringLiteral(" Sende an: P-13")));
        check.ButConnect->click();
        // The counter belongs to the fake made in init, so it also covers connects from before
        // this click.
        QCOMPARE(net->autoConnects, 2);
        check.ButUnpairAll->click();
        QVERIFY(net->pairedManagers().isEmpty());
        // The panel from init hangs on the same network, so unpairing in the diagnostics window
        // empties its list too.
        QCOMPARE(panel->AdvSLBPraesenz->count(), 0);
    }

    void realCloseUnpairsAndClearsIdentifiers() {
        net->pair(Bert);
        net->pair(Carla);
        // Marks the close as final. Without it the panel would refuse, as the next test shows.
        panel->Tag = 1;
        QVERIFY(panel->close());
        QVERIFY(net->pairedManagers().isEmpty());
        // Pairings are also kept in the database, and a real close has to leave no Identifier
        // behind in QVNTether.
        QCOMPARE(db().scalar(QStringLiteral(
                                 "SELECT count(*) FROM QVNTether WHERE Identifier IS NOT NULL"))
                     .toInt(),
                 0);
    }

    void userCloseAsksToDockInstead() {
        QSignalSpy dock(panel.get(), &TDFTethUse::dockRequested);
        panel->show();
        // Tag is untouched here, so the panel rejects the close event, close() returns false and a
        // single dock request goes out instead.
        QVERIFY(!panel->close());
        QCOMPARE(dock.size(), 1);
    }
};

// As the class with Q_OBJECT sits in a source file, its moc output is included at the end.
QTEST_MAIN(TstPresence)
#include "tst_presence.moc"
