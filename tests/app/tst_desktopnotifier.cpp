#include "app/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace qvn;

namespace {
// A notification service as a desktop runs it, on the test's own session bus; it notes every
// call.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint replaces;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    QList<uint> closed;
    uint nextId = 40;

public Q_SLOTS:
    uint Notify(const QString&, uint replaces, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        shown.append({replaces, summary, body, actions, hints});
        return replaces ? replaces : ++nextId;
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};
} // namespace

class TstDesktopNotifier : public QObject {
    Q_OBJECT
    QProcess bus;
    QString address;
    NotificationServer server;

    QDBusConnection connection(const QString& name) {
        return QDBusConnection::connectToBus(address, name);
    }
    void invoke(uint id, const QString& key) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << key;
        connection(QStringLiteral("server")).send(signal);
    }

private Q_SLOTS:
    void initTestCase() {
        bus.start(QStringLiteral("dbus-daemon"),
                  {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        QVERIFY2(bus.waitForStarted(), "dbus-daemon is missing");
        QVERIFY(bus.waitForReadyRead(10000));
        address = QString::fromLatin1(bus.readLine()).trimmed();
        QDBusConnection side = connection(QStringLiteral("server"));
        QVERIFY(side.isConnected());
        QVERIFY(side.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                    QDBusConnection::ExportAllSlots));
        QVERIFY(side.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    void cleanupTestCase() {
        bus.terminate();
        bus.waitForFinished();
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

        invoke(99, QStringLiteral("answer")); // another program's notification
        invoke(41, QStringLiteral("default"));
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
        QCOMPARE(server.shown.first().body, QStringLiteral("&lt;a href=x&gt;4711&lt;/a&gt;"));
        QCOMPARE(server.shown.first().actions, QStringList());
    }

    void callOverBeforeTheServiceAnsweredIsClosed() {
        DesktopNotifier notifier(connection(QStringLiteral("program")));
        notifier.showIncomingCall(QString(), QStringLiteral("0221"), true);
        notifier.closeIncomingCall();
        QTRY_COMPARE(server.closed.size(), 1);
        QCOMPARE(server.shown.first().summary, QStringLiteral("Anruf von 0221"));
        QCOMPARE(server.shown.first().body, QString());
    }

    void noServiceNoNotification() {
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
