/*
 * Checks how an incoming call becomes a desktop notification over D-Bus, with a fake service in
 * place of the desktop's. The notifier learns the notification's id only from the service's reply,
 * and both answering and closing go by that id. The service lives through all tests and records
 * what it showed and closed, so init() empties both lists.
 */
#include "FakeNotificationService.h"
#include "app/DesktopNotifier.h"

#include <QSignalSpy>
#include <QTest>

using namespace qvn;

class TstDesktopNotifier : public QObject {
    Q_OBJECT
    test::FakeNotificationService server;

    QDBusConnection connection(const QString& name) { return server.connect(name); }
    void invoke(uint id, const QString& key) { server.invoke(id, key); }

private Q_SLOTS:
    void initTestCase() {
        const QString problem = server.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    void init() {
        server.shown.clear();
        server.closed.clear();
    }

    void incomingCallWithAnswer() {
        DesktopNotifier notifier(connection(QStringLiteral("program")));
        QVERIFY(notifier.isAvailable());
        QSignalSpy answer(&notifier, &DesktopNotifier::answerRequested);
        notifier.showIncomingCall(QStringLiteral("Anna <b>Berg</b>"), QStringLiteral("4711"), true);
        QTRY_COMPARE(server.shown.size(), 1);
        const auto& shown = server.shown.first();
        QCOMPARE(shown.summary, QStringLiteral("Anruf von Anna <b>Berg</b>"));
        QCOMPARE(shown.body, QStringLiteral("4711"));
        QCOMPARE(shown.actions, (QStringList{"answer", "Annehmen"}));
        QCOMPARE(shown.hints.value("category").toString(), QStringLiteral("call.incoming"));
        QTest::qWait(100); // the id has come back

        // The notification has id 41, as the closing below confirms. Neither another id nor
        // another action on the right id may count as answering.
        invoke(99, QStringLiteral("answer")); // another program's notification
        invoke(41, QStringLiteral("default"));
        // Nothing can be waited for when no signal is expected, so the unwanted ones get a fixed
        // time to turn up.
        QTest::qWait(200);
        QCOMPARE(answer.count(), 0);
        invoke(41, QStringLiteral("answer"));
        QTRY_COMPARE(answer.count(), 1);

        notifier.closeIncomingCall();
        QTRY_COMPARE(server.closed, QList<uint>{41});
    }

    void markupInTheNumberIsShownNotRead() {
        DesktopNotifier notifier(connection(QStringLiteral("program")));
        notifier.showIncomingCall(QStringLiteral("Anna"), QStringLiteral("<a href=x>4711</a>"),
                                  false);
        QTRY_COMPARE(server.shown.size(), 1);
        // The body may carry markup under the notification standard, so the number is escaped
        // there, while a name in the summary stays as it is.
        QCOMPARE(server.shown.first().body, QStringLiteral("&lt;a href=x&gt;4711&lt;/a&gt;"));
        QCOMPARE(server.shown.first().actions, QStringList());
    }

    void callOverBeforeTheServiceAnsweredIsClosed() {
        DesktopNotifier notifier(connection(QStringLiteral("program")));
        notifier.showIncomingCall(QString(), QStringLiteral("0221"), true);
        // Called before the event loop has run, so the id is not known yet; the notifier has to
        // close the notification once the reply brings it.
        notifier.closeIncomingCall();
        QTRY_COMPARE(server.closed.size(), 1);
        // Without a name the number moves into the summary, and the body stays empty rather than
        // repeating it.
        QCOMPARE(server.shown.first().summary, QStringLiteral("Anruf von 0221"));
        QCOMPARE(server.shown.first().body, QString());
    }

    void noServiceNoNotification() {
        // No connection was opened under this name, so the object is not connected, and both calls
        // below must pass without effect.
        DesktopNotifier notifier(QDBusConnection(QStringLiteral("not connected")));
        QVERIFY(!notifier.isAvailable());
        notifier.showIncomingCall(QStringLiteral("Anna"), QStringLiteral("4711"), true);
        notifier.closeIncomingCall();
        QTest::qWait(100);
        QCOMPARE(server.shown.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TstDesktopNotifier)
#include "tst_desktopnotifier.moc"
