// The LAN peer service on the loopback adapter: three members discover and pair, exchange
// strings, a wrong password or another group never pairs, a colleague's handshake goes on while
// the member's window is busy, and a member that is killed or frozen is unpaired by the others
// and pairs again when it comes back.
#include "PeerRig.h"

#include "colleagues/peer/PeerKeys.h"
#include "colleagues/peer/PeerServer.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QUuid>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <future>
#include <thread>

using namespace qvn;

namespace {
// Builds the flat text-to-text map that the hand-made colleague sends as one frame. A key given
// twice keeps its last value, because QCborMap::insert replaces.
QCborMap frame(std::initializer_list<std::pair<const char*, QString>> fields) {
    QCborMap map;
    for (const auto& [key, value] : fields)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

// Gives 36 upper-case characters with hyphens and no braces. The colleague on its own thread uses
// one as its member identifier and another as its profile.
QString newIdentifier() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Sorted, so a comparison does not depend on the order in which the colleagues happened to pair.
QStringList texts(const QList<ManagerInfo>& managers) {
    QStringList result;
    for (const ManagerInfo& m : managers)
        result << m.text;
    result.sort();
    return result;
}
} // namespace

// Each test declares a rig of its own before its members, so the rig outlives them and no group or
// port carries over through this class. Waits poll with a limit in milliseconds and end as soon as
// the condition holds.
class TstLanTethering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeMembersPairOnceAndExchangeStrings() {
        test::PeerRig rig;
        auto a = rig.start(QStringLiteral("Berg, Anna - 11"));
        auto b = rig.start(QStringLiteral("Cramer, Bert - 12"));
        auto c = rig.start(QStringLiteral("Dorn, Carla - 13"));
        // The test does not fix which of the two signals reports a pairing, so it adds both counts
        // later: two colleagues must give 2 events in all, however they are split.
        QSignalSpy aPairedFrom(a.get(), &TetheringService::pairedFromLocal);
        QSignalSpy aPairedTo(a.get(), &TetheringService::pairedToRemote);
        QVERIFY(test::waitPaired({a.get(), b.get(), c.get()}, 2));
        QCOMPARE(texts(a->pairedManagers()), (QStringList{QStringLiteral("Cramer, Bert - 12"),
                                                          QStringLiteral("Dorn, Carla - 13")}));
        QCOMPARE(b->remoteProfiles().size(), 2);
        // One channel per pair: exactly one pairing event per colleague.
        QCOMPARE(aPairedFrom.size() + aPairedTo.size(), 2);

        // The spies have to exist before the strings are sent, since a QSignalSpy records only
        // what is emitted after its construction.
        QSignalSpy bGot(b.get(), &TetheringService::resourceReceived);
        QSignalSpy cGot(c.get(), &TetheringService::resourceReceived);
        // Two paired colleagues mean two remote profiles, so b and c get one string each. The
        // value holds semicolons of its own and must arrive unsplit.
        for (const ProfileInfo& profile : a->remoteProfiles())
            a->sendString(profile, QStringLiteral("CallState;Berg, Anna - 11"),
                          QStringLiteral("CALL;Meier; Hans"));
        // wait() counts only a signal that arrives while it waits; the size check accepts one that
        // was recorded before.
        QVERIFY(bGot.wait(3000) || bGot.size() == 1);
        QVERIFY(QTest::qWaitFor([&] { return cGot.size() == 1; }, 3000));
        QCOMPARE(bGot.first().at(1).toString(), QStringLiteral("CallState;Berg, Anna - 11"));
        QCOMPARE(bGot.first().at(2).toString(), QStringLiteral("CALL;Meier; Hans"));
        // Argument 0 is the sender's profile, and its manager identifier is what ties the string
        // back to a.
        QCOMPARE(bGot.first().at(0).value<ProfileInfo>().managerIdentifier, a->identifier());

        // An orderly end unpairs at once and names the shutdown.
        QSignalSpy bShutdown(b.get(), &TetheringService::remoteManagerShutdown);
        QSignalSpy bUnpaired(b.get(), &TetheringService::unpairedManager);
        // Destroying the member is the orderly end. The shutdown count is read without a further
        // wait once the unpairing is seen, so b must report the shutdown no later than the
        // unpairing.
        c.reset();
        QVERIFY(QTest::qWaitFor([&] { return bUnpaired.size() == 1; }, 3000));
        QCOMPARE(bShutdown.size(), 1);
        QCOMPARE(bUnpaired.first().at(0).value<ManagerInfo>().text,
                 QStringLiteral("Dorn, Carla - 13"));
        // A profile that belongs to no paired member makes sendString throw; the string is not
        // dropped silently.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 a->sendString({QStringLiteral("X"), QStringLiteral("Y")},
                                               QStringLiteral("Chat;a"), QStringLiteral("b")));
    }

    // Four members share the rig: a and b match, one has the right group with the password
    // "falsch", and one has the right password with a group name ending in "-Lager". Only a and b
    // may find each other.
    void wrongPasswordOrOtherGroupNeverPairs() {
        test::PeerRig rig;
        auto a = rig.start(QStringLiteral("Berg, Anna - 11"));
        QSignalSpy aAuth(a.get(), &TetheringService::authErrorFromRemote);
        auto wrong = rig.start(QStringLiteral("Eck, Emil - 14"), QStringLiteral("falsch"));
        QSignalSpy wrongAuth(wrong.get(), &TetheringService::authErrorFromRemote);
        auto other = rig.start(QStringLiteral("Fink, Frida - 15"), QStringLiteral("Brisola"),
                               rig.group + QStringLiteral("-Lager"));
        // Started last, so a has to pair with a proper colleague while the two that do not fit are
        // already there.
        auto b = rig.start(QStringLiteral("Cramer, Bert - 12"));
        QVERIFY(test::waitPaired({a.get(), b.get()}, 1));
        // The mismatch is reported on both sides: a hears of the wrong password, and so does the
        // member that uses it.
        QVERIFY(QTest::qWaitFor([&] { return aAuth.size() > 0 && wrongAuth.size() > 0; }, 3000));
        // That something does not happen cannot be waited for, so a further second gives a late
        // pairing the chance to show before the counts are read. The 1 that a must keep is b.
        QTest::qWait(1000);
        QCOMPARE(a->pairedManagers().size(), 1);
        QCOMPARE(wrong->pairedManagers().size(), 0);
        QCOMPARE(other->pairedManagers().size(), 0);
    }

    void wrongKeyFailsTheChannelHandshake() {
        // Whoever reaches the channel port without the group's key (a replayed beacon, a
        // scanner) fails the TLS handshake and is reported, never paired.
        test::PeerRig rig;
        auto a = rig.start(QStringLiteral("Berg, Anna - 11"));
        QSignalSpy aAuth(a.get(), &TetheringService::authErrorFromRemote);
        // The port reads 0 until the member listens, and connecting earlier would have no target.
        QVERIFY(QTest::qWaitFor([&] { return a->channelPort() != 0; }, 3000));
        QSslSocket intruder;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setProtocol(QSsl::TlsV1_2);
        // A pre-shared key handshake shows no certificate to verify, so the check is off and the
        // key alone decides the outcome.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        intruder.setSslConfiguration(config);
        connect(&intruder, &QSslSocket::preSharedKeyAuthenticationRequired,
                [](QSslPreSharedKeyAuthenticator* auth) {
                    auth->setIdentity("quorvin");
                    // 32 equal bytes that were not derived from the group and password, so both
                    // ends compute with different keys.
                    auth->setPreSharedKey(QByteArray(32, 'x'));
                });
        intruder.connectToHostEncrypted(QStringLiteral("127.0.0.1"), a->channelPort());
        // The refusal shows on the member's side as exactly one authentication error. The socket
        // is looked at only afterwards, when the handshake has been decided.
        QVERIFY(QTest::qWaitFor([&] { return aAuth.size() == 1; }, 5000));
        QVERIFY(!intruder.isEncrypted());
        QCOMPARE(a->pairedManagers().size(), 0);
    }

    void handshakeGoesOnWhileTheWindowIsBusy() {
        // A colleague on a thread of its own connects, and starts its TLS handshake only while
        // the member's thread is blocked: the handshake must not need that thread. Pairing and
        // strings are then reported on the member's thread, and strings reach the colleague.
        test::PeerRig rig;
        auto a = rig.start(QStringLiteral("Berg, Anna - 11"));
        QVERIFY(QTest::qWaitFor([&] { return a->channelPort() != 0; }, 3000));
        // The server is found as a child object of the member. Its handshakeStarting signal is the
        // cue that the connection has been taken over, and the TLS part may start only after it.
        auto* server = a->findChild<PeerServer*>();
        QVERIFY(server);
        QSignalSpy accepted(server, &PeerServer::handshakeStarting);
        QThread* const window = QThread::currentThread();
        QList<QThread*> reportedOn;
        // The direct connection runs the lambda on whichever thread emits, so the list records the
        // emitting thread. A queued or automatic connection would move the call to this object's
        // thread, and the comparison below would hold even for a signal from the wrong thread.
        connect(
            a.get(), &TetheringService::pairedFromLocal, this,
            [&] { reportedOn << QThread::currentThread(); }, Qt::DirectConnection);
        connect(
            a.get(), &TetheringService::resourceReceived, this,
            [&] { reportedOn << QThread::currentThread(); }, Qt::DirectConnection);

        const PeerKeys keys = PeerKeys::derive(rig.group, QStringLiteral("Brisola"));
        const QString colleagueId = newIdentifier();
        // The channel key depends on the identity, and the identity on the colleague's identifier.
        // The hello below must therefore carry the same identifier as the handshake.
        const QByteArray identity = pskIdentityOf(colleagueId);
        const quint16 port = a->channelPort();
        // These are shared between the two threads: the test sets startTls and done, the colleague
        // sets gotPong. The promise carries the result of the handshake across, and each path
        // through the colleague sets it once.
        std::atomic<bool> startTls{false};
        std::atomic<bool> done{false};
        std::atomic<bool> gotPong{false};
        std::promise<bool> encrypted;
        std::thread colleague([&] {
            // The socket is created inside the thread that uses it. No event loop runs there, so
            // progress comes from the blocking waitFor calls.
            QSslSocket socket;
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setProtocol(QSsl::TlsV1_2);
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            socket.setSslConfiguration(config);
            QObject::connect(&socket, &QSslSocket::preSharedKeyAuthenticationRequired,
                             [&](QSslPreSharedKeyAuthenticator* auth) {
                                 auth->setIdentity(identity);
                                 auth->setPreSharedKey(keys.channelKeyFor(identity));
                             });
            // Plain TCP first: connectToHostEncrypted would start TLS at once, before the member's
            // thread is blocked.
            socket.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (!socket.waitForConnected(5000)) {
                encrypted.set_value(false);
                return;
            }
            // Ends on done as well. If the test gives up before it sets startTls, the join in the
            // scope guard would otherwise never return.
            while (!startTls && !done)
                std::this_thread::yield();
            socket.startClientEncryption();
            const bool ok = socket.waitForEncrypted(5000);
            encrypted.set_value(ok);
            if (!ok)
                return;
            // The hello and a string go out back to back without waiting for an answer, so the
            // member has exactly two things to report: one pairing and one string.
            socket.write(PeerFrames::encode(frame({{"k", QStringLiteral("hello")},
                                                   {"id", colleagueId},
                                                   {"name", QStringLiteral("host")},
                                                   {"text", QStringLiteral("Cramer, Bert - 12")},
                                                   {"profile", newIdentifier()}})));
            socket.write(PeerFrames::encode(frame({{"k", QStringLiteral("str")},
                                                   {"d", QStringLiteral("Test")},
                                                   {"v", QStringLiteral("ping")}})));
            PeerFrames frames;
            // Reads in slices of 50 ms so that done is noticed soon. Once a "pong" has been seen,
            // gotPong stays true whatever frames follow.
            while (!done) {
                if (socket.waitForReadyRead(50) && frames.append(socket.readAll()))
                    while (const auto f = frames.next())
                        gotPong =
                            gotPong || f->value(QStringLiteral("v")) == QStringLiteral("pong");
            }
            socket.disconnectFromHost();
        });
        // A failing QVERIFY returns from the function, and destroying a std::thread that is still
        // joinable ends the program. Declared after the flags and the promise, the guard runs
        // before they are destroyed, so the thread never touches dead variables.
        const auto stop = qScopeGuard([&] {
            done = true;
            colleague.join();
        });

        QVERIFY(QTest::qWaitFor([&] { return accepted.size() == 1; }, 5000));
        startTls = true;
        // The member's thread is busy (blocked) until the colleague's handshake ended.
        auto handshake = encrypted.get_future();
        // wait_for blocks without running the event loop, which is what makes the window busy. Its
        // 8 seconds exceed the colleague's own limit of 5, so a failed handshake arrives as false
        // and not as a timeout.
        const bool finished =
            handshake.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
        // get() is reached only when the result is ready; otherwise it would block without limit.
        QVERIFY2(finished && handshake.get(), "the handshake waited for the member's thread");

        // Now the event loop runs again and delivers what was held back, the pairing and the
        // string.
        QVERIFY(QTest::qWaitFor([&] { return reportedOn.size() == 2; }, 5000));
        QCOMPARE(reportedOn, (QList<QThread*>{window, window}));
        QCOMPARE(a->pairedManagers().first().identifier, colleagueId);
        a->sendString(a->remoteProfiles().first(), QStringLiteral("Test"), QStringLiteral("pong"));
        QVERIFY(QTest::qWaitFor([&] { return gotPong.load(); }, 5000));
    }

    // The colleague is a real process, because only a process can be stopped or killed by a signal
    // while its kernel-side connection is left to itself.
    void killedOrFrozenMemberIsUnpairedAndComesBack() {
        test::PeerRig rig;
        auto a = rig.start(QStringLiteral("Berg, Anna - 11"));
        QProcess helper;
        // The four arguments are in the order the helper reads them: port, group, password and
        // text. With any other number it exits with code 2.
        helper.start(QStringLiteral(PEER_HELPER),
                     {QString::number(rig.port), rig.group, QStringLiteral("Brisola"),
                      QStringLiteral("Cramer, Bert - 12")});
        QVERIFY(helper.waitForReadyRead(5000));
        // The helper prints its identifier as its first line; trimmed() takes off the line end.
        const QString helperId = QString::fromLatin1(helper.readLine()).trimmed();
        QVERIFY(test::waitPaired({a.get()}, 1));
        QCOMPARE(a->pairedManagers().first().identifier, helperId);

        // Frozen: the channel stays open but silent; the keep-alives notice it.
        QSignalSpy unpaired(a.get(), &TetheringService::unpairedManager);
        QSignalSpy lost(a.get(), &TetheringService::commError);
        ::kill(pid_t(helper.processId()), SIGSTOP);
        QVERIFY(QTest::qWaitFor([&] { return unpaired.size() == 1; }, 5000));
        // One loss gives one communication error, which sets it apart from an orderly shutdown.
        QCOMPARE(lost.size(), 1);
        // Thawed, it pairs again without anybody doing anything.
        ::kill(pid_t(helper.processId()), SIGCONT);
        QVERIFY(test::waitPaired({a.get()}, 1, 8000));

        // The string channel works again both ways.
        QSignalSpy got(a.get(), &TetheringService::resourceReceived);
        // The helper answers "ping" with "pong", so a single reply proves both directions.
        a->sendString(a->remoteProfiles().first(), QStringLiteral("Test"), QStringLiteral("ping"));
        QVERIFY(QTest::qWaitFor([&] { return got.size() == 1; }, 3000));
        QCOMPARE(got.first().at(2).toString(), QStringLiteral("pong"));

        // Killed: gone from the paired list in bounded time.
        ::kill(pid_t(helper.processId()), SIGKILL);
        // SIGKILL leaves the helper no chance to say goodbye, unlike the member that is destroyed
        // in the first test.
        QVERIFY(QTest::qWaitFor([&] { return a->pairedManagers().isEmpty(); }, 5000));
        helper.waitForFinished(3000);
    }

    void startsNeitherWithoutPasswordNorOnAnAdapterWithoutAddress() {
        // Everybody can derive the key of the empty password: nothing may listen or beacon.
        test::PeerRig rig;
        // make() leaves autoConnect to the test, so the spy is in place before the first error can
        // occur.
        auto open = rig.make(QStringLiteral("Berg, Anna - 11"), QString());
        QSignalSpy openErrors(open.get(), &TetheringService::error);
        open->autoConnect();
        // Checked without running the event loop: the missing password is refused inside
        // autoConnect itself. The missing adapter further down may be reported later and is waited
        // for.
        QCOMPARE(openErrors.size(), 1);
        QCOMPARE(openErrors.first().at(0).toString(), LanTethering::NoPasswordText);
        // An adapter that is named must be the one listened on, never every address.
        PeerNetwork network = rig.network();
        network.adapter = QStringLiteral("qvnpeers-none");
        LanTethering nowhere(network);
        // Group and password are valid here, so the adapter is the only thing left that can stop
        // this member.
        nowhere.setGroup(rig.group);
        nowhere.setPassword(QStringLiteral("Brisola"));
        QSignalSpy nowhereErrors(&nowhere, &TetheringService::error);
        nowhere.autoConnect();
        QVERIFY(QTest::qWaitFor([&] { return nowhereErrors.size() == 1; }, 5000));
        QVERIFY(nowhereErrors.first().at(0).toString().contains(QStringLiteral("qvnpeers-none")));
        // Half a second for a listener that might still come up late; a port of 0 then shows that
        // neither member listens.
        QTest::qWait(500);
        QCOMPARE(open->channelPort(), quint16(0));
        QCOMPARE(nowhere.channelPort(), quint16(0));
    }

    void unpairedManagerStaysUnpairedUntilTheNextAutoConnect() {
        test::PeerRig rig;
        auto a = rig.start(QStringLiteral("Berg, Anna - 11"));
        auto b = rig.start(QStringLiteral("Cramer, Bert - 12"));
        QVERIFY(test::waitPaired({a.get(), b.get()}, 1));
        QSignalSpy bUnpaired(b.get(), &TetheringService::unpairedManager);
        // Only a asks for the unpairing; b learns of it over the channel and reports it too.
        a->unpairManager(b->identifier());
        QVERIFY(QTest::qWaitFor([&] { return bUnpaired.size() == 1; }, 3000));
        // Both members keep running for this second, long enough for an unwanted new pairing to
        // show in either list.
        QTest::qWait(1000);
        QVERIFY(a->pairedManagers().isEmpty());
        QVERIFY(b->pairedManagers().isEmpty());
        a->autoConnect();
        b->autoConnect();
        QVERIFY(test::waitPaired({a.get(), b.get()}, 1));
    }
};

// A QCoreApplication is enough, as the service needs an event loop but no display.
QTEST_GUILESS_MAIN(TstLanTethering)
#include "tst_lantethering.moc"
