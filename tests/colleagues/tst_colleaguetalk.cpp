// Two presence panels on real peer services over loopback, each with its own data module:
// chat both ways, alarms with confirmation and refusal, the alarm log on both sides, and the
// alarm windows' names and cascade.
#include "DataModuleFixture.h"
#include "PeerRig.h"
#include "ScriptedPrompter.h"
#include "colleagues/PresenceList.h"
#include "colleagues/TDFAlarme.h"
#include "colleagues/TDFChat.h"
#include "colleagues/TDFChats.h"
#include "colleagues/TDFTethUse.h"
#include "data/DbConnection.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace qvn;

namespace {
// These captions are the identities given to the two networks, and they reappear on the other side
// as chat title, as manager text and as Absender or Ziel in the alarm log.
const QString Anna = QStringLiteral("Berg, Anna - 11");
const QString Bert = QStringLiteral("Cramer, Bert - 12");

// One participant with a database of its own. Members are destroyed in reverse order, so the panel
// goes before the network it was built on, and the network before the data module whose database
// it was given. Keep the declaration order.
struct Member {
    test::DataModuleFixture data;
    std::unique_ptr<ColleagueNetwork> network;
    std::unique_ptr<TDFTethUse> panel;

    Member(const test::PeerRig& rig, const QString& identity) {
        QVERIFY(data.open());
        // Both members of a test pass the same rig, hence the same network and group, which is how
        // they come to find one another.
        auto peer = std::make_unique<LanTethering>(rig.network());
        network = std::make_unique<ColleagueNetwork>(std::move(peer), data.dm.Database(), identity,
                                                     QStringLiteral("Brisola"), rig.group);
        panel = std::make_unique<TDFTethUse>(*network);
    }
    DbConnection& db() { return data.dm.Database(); }
    // Flattens each log row into one string, such as "Feuer|Aktiviert|Berg, Anna - 11|Cramer, Bert
    // - 12|Gesendet", so that a test can compare the whole log at once. The comparison depends on
    // the sort by Zeitpunkt, since SQL promises no row order without it.
    QStringList log() {
        QSqlQuery q = db().select(QStringLiteral(
            "SELECT Typ, Event, Absender, Ziel, Richtung FROM AlarmLog ORDER BY Zeitpunkt"));
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString()}
                        .join(QLatin1Char('|'));
        return rows;
    }
};

// Looks through the whole application, so windows of both members count, and hidden ones are left
// out. Qt gives topLevelWidgets no particular order, so callers must identify a window by its name
// and not by its position.
QList<TDFAlarme*> alarmWindows() {
    QList<TDFAlarme*> result;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<TDFAlarme*>(w); a && a->isVisible())
            result << a;
    return result;
}
} // namespace

class TstColleagueTalk : public QObject {
    Q_OBJECT
    test::ScriptedPrompter boxes;

private Q_SLOTS:
    void chatTravelsWholeBothWays() {
        test::PeerRig rig;
        Member anna(rig, Anna);
        Member bert(rig, Bert);
        // Pairing runs through the event loop and takes time. Once each list holds exactly one
        // item, row 0 is the other member, which the code below relies on.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return anna.panel->AdvSLBPraesenz->count() == 1 &&
                       bert.panel->AdvSLBPraesenz->count() == 1;
            },
            10000));
        anna.panel->OpenChatWith(0);
        QVERIFY(anna.panel->chats());
        // value(0) yields a null pointer for an empty list, where first() would assert, so the
        // check that follows can report the failure.
        TDFChat* toBert = anna.panel->chats()->chatWindows().value(0);
        QVERIFY(toBert);
        // The window name ends in the tag of the colleague's list item, not in the row that was
        // opened.
        QCOMPARE(
            toBert->objectName(),
            QStringLiteral("DFChat_%1")
                .arg(anna.panel->AdvSLBPraesenz->item(0)->data(PresenceList::TagRole).toInt()));
        QVERIFY(!toBert->ButSenden->isEnabled());
        // The semicolon is deliberate test data: state messages use it as a separator, and chat
        // text must arrive without being cut there.
        toBert->EdiSenden->setText(QStringLiteral("Kaffee; um drei?"));
        QVERIFY(toBert->ButSenden->isEnabled());
        QTest::keyClick(toBert->EdiSenden, Qt::Key_Return);
        QVERIFY(toBert->EdiSenden->text().isEmpty());
        QCOMPARE(toBert->AdvSLBChat->count(), 1);

        // Bert never opens a chat himself. His chat host comes into being when the first message
        // arrives.
        QVERIFY(QTest::qWaitFor([&] { return bert.panel->chats() != nullptr; }, 3000));
        TDFChat* toAnna = bert.panel->chats()->chatWindows().value(0);
        QVERIFY(toAnna);
        QCOMPARE(toAnna->windowTitle(), Anna);
        QVERIFY(toAnna->AdvSLBChat->item(0)->text().endsWith(QStringLiteral("\nKaffee; um drei?")));

        // A hidden conversation shows again with the next message, in the same window.
        toAnna->close();
        // Closing must merely hide the window, because toAnna is used again below and has to stay
        // a valid pointer.
        QVERIFY(toAnna->isHidden());
        toBert->EdiSenden->setText(QStringLiteral("Hallo?"));
        toBert->ButSenden->click();
        QVERIFY(QTest::qWaitFor([&] { return toAnna->AdvSLBChat->count() == 2; }, 3000));
        QCOMPARE(bert.panel->chats()->chatWindows().size(), 1);
        QVERIFY(!toAnna->isHidden());

        // Bert leaves: Anna's conversation closes with his item.
        QPointer<TDFChat> gone = toBert;
        // Tag 1 makes the following close a real one; with Tag left alone the panel refuses to
        // close and asks to be docked.
        bert.panel->Tag = 1;
        bert.panel->close();
        QVERIFY(QTest::qWaitFor([&] { return anna.panel->AdvSLBPraesenz->count() == 0; }, 3000));
        // The window is deleted a little after the item disappears, so this waits on the QPointer,
        // which turns null on destruction. toBert must not be used from here on.
        QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, 1000));
    }

    void alarmsAreAnsweredAndLoggedOnBothSides() {
        test::PeerRig rig;
        Member anna(rig, Anna);
        Member bert(rig, Bert);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return anna.panel->AdvSLBPraesenz->count() == 1 &&
                       bert.panel->AdvSLBPraesenz->count() == 1;
            },
            10000));
        anna.network->SendAlarm(QStringLiteral("Feuer"), QStringLiteral("Aktiviert"));
        anna.network->SendAlarm(QStringLiteral("Hilfe"), QStringLiteral("Aktiviert"));
        QVERIFY(QTest::qWaitFor([&] { return alarmWindows().size() == 2; }, 3000));
        const int tag = bert.panel->AdvSLBPraesenz->item(0)->data(PresenceList::TagRole).toInt();
        TDFAlarme* fire = nullptr;
        TDFAlarme* help = nullptr;
        // Picks the windows by alarm name and sender tag, because their order in the list means
        // nothing.
        for (TDFAlarme* w : alarmWindows()) {
            if (w->objectName() == QStringLiteral("DFAlarme_Feuer_%1").arg(tag))
                fire = w;
            if (w->objectName() == QStringLiteral("DFAlarme_Hilfe_%1").arg(tag))
                help = w;
        }
        QVERIFY(fire && help);
        // windows of their own that belong to the panel, and go with it
        QCOMPARE(fire->parentWidget(), bert.panel.get());
        QVERIFY(fire->isWindow());
        QCOMPARE(fire->windowTitle(), QStringLiteral("Achtung! Feuer - Alarm"));
        QCOMPARE(fire->LabAlarmText->text(),
                 QStringLiteral("Feueralarm! Bitte das Gebäude sofort verlassen."));
        QCOMPARE(fire->LabManagerText->text(), Anna);
        // The second window is placed 15 pixels right of and below the first, so that neither
        // covers the other completely.
        QCOMPARE(help->pos() - fire->pos(), QPoint(15, 15));
        // The item has room for one note, and the later alarm, Hilfe, has replaced the one for
        // Feuer.
        QCOMPARE(bert.panel->AdvSLBPraesenz->item(0)->data(PresenceList::NotesRole).toString(),
                 QStringLiteral("Alarm: HILFE wurde aktiviert"));

        // The same alarm again refreshes its window instead of opening another.
        anna.network->SendAlarm(QStringLiteral("Feuer"), QStringLiteral("Aktiviert"));
        // The window count stays at 2 and cannot show that the repeat has arrived, so the wait is
        // for Bert's third log row.
        QVERIFY(QTest::qWaitFor([&] { return bert.log().size() == 3; }, 3000));
        QCOMPARE(alarmWindows().size(), 2);

        // The order of these two calls fixes the order of the replies in both logs: Bestätigt for
        // Feuer first, then Abgelehnt for Hilfe.
        fire->ButConfirm->click(); // confirmed
        help->close();             // closed unconfirmed: refused
        // Five rows are the three alarms Anna sent, the repeat included, plus Bert's two replies.
        QVERIFY(QTest::qWaitFor([&] { return anna.log().size() == 5; }, 3000));
        QVERIFY(alarmWindows().isEmpty());
        // Absender and Ziel swap places in the replies, while Richtung is seen from the owner of
        // the log.
        QCOMPARE(anna.log(),
                 (QStringList{QStringLiteral("Feuer|Aktiviert|%1|%2|Gesendet").arg(Anna, Bert),
                              QStringLiteral("Hilfe|Aktiviert|%1|%2|Gesendet").arg(Anna, Bert),
                              QStringLiteral("Feuer|Aktiviert|%1|%2|Gesendet").arg(Anna, Bert),
                              QStringLiteral("Feuer|Bestätigt|%1|%2|Empfangen").arg(Bert, Anna),
                              QStringLiteral("Hilfe|Abgelehnt|%1|%2|Empfangen").arg(Bert, Anna)}));
        // Skips the three alarms Bert received and leaves his two replies, which are Gesendet here
        // and Empfangen in Anna's log.
        QCOMPARE(bert.log().mid(3),
                 (QStringList{QStringLiteral("Feuer|Bestätigt|%1|%2|Gesendet").arg(Bert, Anna),
                              QStringLiteral("Hilfe|Abgelehnt|%1|%2|Gesendet").arg(Bert, Anna)}));
        QCOMPARE(anna.panel->AdvSLBPraesenz->item(0)->data(PresenceList::NotesRole).toString(),
                 QStringLiteral("Alarm: HILFE wurde abgelehnt"));
        // Replies open no window at the sender.
        QVERIFY(alarmWindows().isEmpty());

        // An alarm still open when the network stops goes with the panel.
        anna.network->SendAlarm(QStringLiteral("Amok"), QStringLiteral("Aktiviert"));
        QVERIFY(QTest::qWaitFor([&] { return alarmWindows().size() == 1; }, 3000));
        QPointer<TDFAlarme> amok = alarmWindows().first();
        bert.panel->Tag = 1;
        bert.panel->close();
        // Deleting the panel deletes its child windows at once, so the check on amok needs no
        // waiting.
        bert.panel.reset();
        QVERIFY(!amok);
    }

    void alarmWithoutRightSendsAndLogsNothing() {
        test::PeerRig rig;
        Member anna(rig, Anna);
        Member bert(rig, Bert);
        QVERIFY(QTest::qWaitFor([&] { return anna.panel->AdvSLBPraesenz->count() == 1; }, 10000));
        // Changes Anna's database alone, after her network was built, so the right has to be
        // looked up later than construction for the alarm to be held back.
        anna.db().exec(QStringLiteral("UPDATE QVNTether SET Amok = 'F'"));
        anna.network->SendAlarm(QStringLiteral("Amok"), QStringLiteral("Aktiviert"));
        // Nothing happening cannot be waited for by a condition. The fixed half second gives an
        // alarm sent by mistake time to arrive before the checks.
        QTest::qWait(500);
        QVERIFY(anna.log().isEmpty());
        QVERIFY(bert.log().isEmpty());
        QVERIFY(alarmWindows().isEmpty());
    }
};

// The Q_OBJECT class is defined in a source file, so the moc output has to be included after it.
QTEST_MAIN(TstColleagueTalk)
#include "tst_colleaguetalk.moc"
