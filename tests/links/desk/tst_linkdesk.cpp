/*
 * Runs the desk phone link against a telephone system played by the test itself, over real UDP on
 * the loopback address. A test activates the link, takes its SUBSCRIBE with nextRequest(), answers
 * it and then sends NOTIFY messages that carry dialog lists. The effect is read from the link's
 * signals through spies, from the rows in the journal and from the messages the prompter recorded.
 * Both sides live in one thread, so nothing moves unless the test lets the event loop run, as the
 * waiting helpers do. The telephone system learns where to send from the first datagram it
 * receives, so the link has to speak first.
 */
#include "DataModuleFixture.h"
#include "JournalRows.h"
#include "LinkSettingsValues.h"
#include "ScriptedPrompter.h"

#include "links/desk/TFLinkDesk.h"
#include "telephony/desk/DialogSubscription.h"
#include "telephony/desk/SipMessage.h"

#include <QAction>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

using namespace qvn;
using namespace qvn::test;

namespace {
// The telephone system's side of the subscription, on 127.0.0.1: it keeps what arrives and
// answers as a test tells it.
struct TelephoneSystem {
    QUdpSocket socket;
    // Requests and responses in the order they arrived. nextRequest() and nextResponse() take out
    // the first one that fits and leave the others, so a test may fetch the two kinds in either
    // order.
    QList<SipMessage> received;
    // The sender of the latest datagram, and the target of send(). Not set until the link has sent
    // something.
    QHostAddress peer;
    quint16 peerPort = 0;
    // Counts the NOTIFY messages built, not those sent: sending the same message object twice
    // repeats its old number, which lateOrRepeatedNotifyIsNotApplied() uses.
    int notifyCSeq = 0;

    TelephoneSystem() {
        // Port 0 lets the system pick a free port, so no fixed port can be in use already;
        // address() passes the chosen one on to the settings.
        socket.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, [this] {
            // One readyRead can stand for several datagrams, so the socket is read until it is
            // empty.
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram d = socket.receiveDatagram();
                peer = d.senderAddress();
                peerPort = quint16(d.senderPort());
                // What cannot be parsed is dropped, and the test then sees it as a message that
                // never came.
                if (auto m = parseSipMessage(d.data()))
                    received << *m;
            }
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(socket.localPort()); }

    // The next request of the client (waits for it); an invalid message when none came.
    SipMessage nextRequest(const QString& method = QStringLiteral("SUBSCRIBE")) {
        // 500 rounds of 10 ms, so about five seconds at most. Tests that wait for a refresh set
        // its interval well below that.
        for (int waited = 0; waited < 5000; waited += 10) {
            for (qsizetype i = 0; i < received.size(); ++i) {
                if (received[i].method == method)
                    return received.takeAt(i);
            }
            // Runs the event loop, without which neither the link nor this socket would handle a
            // datagram.
            QTest::qWait(10);
        }
        // The empty message has no method, which is how the callers tell that nothing came.
        return {};
    }
    // Waits like nextRequest(), but takes the oldest response whichever request it belongs to. A
    // test that counts answers must therefore fetch those of earlier messages first.
    SipMessage nextResponse() {
        for (int waited = 0; waited < 5000; waited += 10) {
            for (qsizetype i = 0; i < received.size(); ++i) {
                if (received[i].isResponse())
                    return received.takeAt(i);
            }
            QTest::qWait(10);
        }
        return {};
    }

    void send(const SipMessage& m) { socket.writeDatagram(m.toBytes(), peer, peerPort); }

    void answer(const SipMessage& request, int status, QList<QPair<QString, QString>> extra = {},
                const QString& toTag = QStringLiteral("pbx1")) {
        SipMessage r;
        r.status = status;
        r.reason = QStringLiteral("X");
        // A SIP client matches a response to its request by these headers, so they go back
        // unchanged.
        for (const QString name : {"Via", "From", "Call-ID", "CSeq"})
            r.addHeader(name, request.header(name));
        const QString to = request.header("To");
        // Accepting a request without a tag adds the telephone system's own: <sip:201@pbx> becomes
        // <sip:201@pbx>;tag=pbx1. A refresh brings the tag along and keeps it, and a refusal such
        // as 401 or 481 adds none.
        r.addHeader(
            "To", headerParameter(to, "tag").isEmpty() && status < 300 ? to + ";tag=" + toTag : to);
        for (const auto& [k, v] : extra)
            r.addHeader(k, v);
        send(r);
    }

    // A NOTIFY within the subscription `subscribe` set up.
    SipMessage notify(const SipMessage& subscribe, const QByteArray& body,
                      const QString& state = QStringLiteral("active;expires=600"),
                      const QString& toTag = QStringLiteral("pbx1")) {
        SipMessage n;
        n.method = "NOTIFY";
        n.uri = "sip:201@127.0.0.1";
        n.addHeader("Via", "SIP/2.0/UDP 127.0.0.1;branch=z9hG4bKn" + QString::number(++notifyCSeq));
        // The roles are swapped compared with the SUBSCRIBE: the telephone system is now the
        // sender with its tag, and the subscriber's From, tag included, becomes the To.
        n.addHeader("From", "<sip:201@127.0.0.1>;tag=" + toTag);
        n.addHeader("To", subscribe.header("From"));
        // Has to stay the fourth header added, since hostileOrForeignNotifiesChangeNothing()
        // replaces headers[3] to get a foreign Call-ID.
        n.addHeader("Call-ID", subscribe.header("Call-ID"));
        n.addHeader("CSeq", QString::number(notifyCSeq) + " NOTIFY");
        n.addHeader("Event", "dialog");
        n.addHeader("Subscription-State", state);
        n.addHeader("Content-Type", "application/dialog-info+xml");
        n.body = body;
        return n;
    }
};

// The last line word and partner a spy saw ("" before the first).
QString lastWord(const QSignalSpy& words) {
    // Gives word and partner in one string, such as "CALL 0301234567", so that QTRY_COMPARE can
    // wait for both together.
    if (words.isEmpty())
        return {};
    return lineWordText(words.last()[0].value<LineWord>()) + QLatin1Char(' ') +
           words.last()[1].toString();
}

// `version` orders the documents and is separate from the CSeq of the NOTIFY around them, so a
// test can make one go up and the other not.
QByteArray dialogInfo(int version, const QByteArray& dialogs, const QByteArray& state = "full") {
    return "<?xml version=\"1.0\"?><dialog-info xmlns=\"urn:ietf:params:xml:ns:dialog-info\" "
           "version=\"" +
           QByteArray::number(version) + "\" state=\"" + state + "\" entity=\"sip:201@pbx\">" +
           dialogs + "</dialog-info>";
}

// The number is inserted unescaped, which lets a test pass an entity reference in its place.
QByteArray incomingDialog(const QByteArray& id, const QByteArray& state,
                          const QByteArray& number = "0301234567") {
    return "<dialog id=\"" + id + "\" direction=\"recipient\"><state>" + state +
           "</state><remote><identity display=\"Erika Muster\">sip:" + number +
           "@pbx</identity></remote></dialog>";
}
} // namespace

class TstLinkDesk : public QObject {
    Q_OBJECT
    std::unique_ptr<DataModuleFixture> data;
    ScriptedPrompter prompter;
    LinkSettingsValues settings;
    std::unique_ptr<TelephoneSystem> pbx;

    // `expr` is SQL, with one result string per journal row. An IS NOT NULL test gives 1 or 0, so
    // "11" stands for a row with both its Connect and its Disconnect time.
    QStringList journal(const QString& expr) { return journalRows(data->dm, expr); }
    // Activates `link` and lets the telephone system accept its subscription; the SUBSCRIBE.
    SipMessage subscribed(TFLinkDesk& link);

private Q_SLOTS:
    void init();
    void incomingCallPopsUpAndMakesOneClosedJournalRow();
    void twoDialogsAreKeptApart();
    void subscriptionIsRefreshedAndRemadeWhenTheSystemForgotIt();
    void unansweredRefreshIsShownLostAndRetried();
    void hostileOrForeignNotifiesChangeNothing();
    void lateOrRepeatedNotifyIsNotApplied();
    void wrongPasswordIsNotRetriedForever();
    void actionsAreDisabledWithAHint();
};

// Qt Test calls this before each test, so rows, counters and the port start afresh. The telephone
// system has to exist before the settings are filled, because its address holds the port it was
// given. Filling them again also undoes the server name that actionsAreDisabledWithAHint()
// changes.
void TstLinkDesk::init() {
    prompter.clear();
    data = std::make_unique<DataModuleFixture>();
    QVERIFY(data->open());
    pbx = std::make_unique<TelephoneSystem>();
    settings.choice = DeviceChoice::UaCsta;
    settings.desk = {pbx->address(), QStringLiteral("201"), QString(), QStringLiteral("geheim")};
}

// Returns an empty message when a step fails, and the caller checks the method: QVERIFY leaves the
// function with a plain return and so cannot be used in one that returns a value.
SipMessage TstLinkDesk::subscribed(TFLinkDesk& link) {
    QSignalSpy online(&link, &DeviceLink::onlineChanged);
    if (link.ActivateDevice() != LinkResult::Ok)
        return {};
    const SipMessage first = pbx->nextRequest();
    pbx->answer(first, 200, {{"Expires", "600"}});
    // The signal cannot be missed between answer() and wait(), since the link handles the answer
    // only once the event loop runs again.
    if (!online.wait(3000) || !link.isDeviceActive())
        return {};
    return first;
}

// The whole way of a call to the desk phone: challenge, subscription, ringing, answered, over.
void TstLinkDesk::incomingCallPopsUpAndMakesOneClosedJournalRow() {
    TFLinkDesk link(settings, &data->dm);
    QSignalSpy began(&link, &DeviceLink::incomingCallBegan);
    QSignalSpy known(&link, &DeviceLink::callerNumberKnown);
    QSignalSpy words(&link, &DeviceLink::lineState);
    QSignalSpy ended(&link, &DeviceLink::callEnded);
    QCOMPARE(link.ActivateDevice(), LinkResult::Ok);

    const SipMessage first = pbx->nextRequest();
    QCOMPARE(first.uri, QString("sip:201@127.0.0.1"));
    QCOMPARE(first.header("Event"), QString("dialog"));
    QCOMPARE(first.header("Accept"), QString("application/dialog-info+xml"));
    // The first request goes out without credentials; they follow after the challenge, in a second
    // request with the same Call-ID.
    QVERIFY(first.header("Authorization").isEmpty());
    pbx->answer(first, 401,
                {{"WWW-Authenticate", "Digest realm=\"pbx\", nonce=\"n1\", qop=\"auth\""}});
    const SipMessage second = pbx->nextRequest();
    QCOMPARE(second.header("Call-ID"), first.header("Call-ID"));
    const QString auth = second.header("Authorization");
    QVERIFY2(auth.contains("username=\"201\"") && auth.contains("realm=\"pbx\""), qPrintable(auth));
    // The link picks the client nonce itself, so it is read from its header and put into the
    // test's own calculation. Both hashes then rest on the same input and can be compared.
    const QString cnonce = digestChallengeParameter(auth, "cnonce");
    const QString expected = digestAuthorization("Digest realm=\"pbx\", nonce=\"n1\", qop=\"auth\"",
                                                 "201", "geheim", "SUBSCRIBE", second.uri, cnonce);
    QCOMPARE(digestChallengeParameter(auth, "response"),
             digestChallengeParameter(expected, "response"));
    // A challenge is not yet a subscription: the link counts as active from the 200 on.
    QVERIFY(!link.isDeviceActive());
    pbx->answer(second, 200, {{"Expires", "600"}});
    QTRY_VERIFY(link.isDeviceActive());

    pbx->send(pbx->notify(second, dialogInfo(1, incomingDialog("d1", "early"))));
    QTRY_COMPARE(began.size(), 1);
    QCOMPARE(pbx->nextResponse().status, 200);
    QCOMPARE(began[0], (QVariantList{"Erika Muster", "0301234567"}));
    QCOMPARE(known.size(), 1);
    QCOMPARE(known[0][0].toString(), QString("0301234567"));
    QCOMPARE(lastWord(words), QString("CALL 0301234567"));
    QVERIFY(link.hasCalls());

    pbx->send(pbx->notify(second, dialogInfo(2, incomingDialog("d1", "confirmed"))));
    QTRY_COMPARE(lastWord(words), QString("CONNECT 0301234567"));
    // the same state again is no new event
    pbx->send(pbx->notify(second, dialogInfo(3, incomingDialog("d1", "confirmed"))));
    // Two answers, for versions 2 and 3. Fetching both makes sure the repeated state has been
    // handled before the words are counted.
    QCOMPARE(pbx->nextResponse().status, 200);
    QCOMPARE(pbx->nextResponse().status, 200);
    const qsizetype wordsBefore = words.size();
    pbx->send(pbx->notify(second, dialogInfo(4, incomingDialog("d1", "terminated"))));
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY(ended[0][0].toBool());
    // The end of the call is told in two words, of which the last is END with partner 0.
    QCOMPARE(words.size(), wordsBefore + 2);
    QCOMPARE(lastWord(words), QString("END 0"));
    QVERIFY(!link.hasCalls());
    QCOMPARE(began.size(), 1);
    // Four documents about d1 left a single row: incoming, from the caller to the extension 201,
    // with the times of connection and end both set.
    QCOMPARE(journal("Richtung || '|' || CallerID || '|' || CalledID || '|' || "
                     "(Connect IS NOT NULL) || (Disconnect IS NOT NULL)"),
             QStringList{"kom|0301234567|201|11"});
}

// A second call while the first is held: both have rows of their own, and the end of one
// leaves the other's state.
void TstLinkDesk::twoDialogsAreKeptApart() {
    TFLinkDesk link(settings, &data->dm);
    const SipMessage sub = subscribed(link);
    QVERIFY(!sub.method.isEmpty());
    QSignalSpy words(&link, &DeviceLink::lineState);
    QSignalSpy ended(&link, &DeviceLink::callEnded);
    pbx->send(pbx->notify(sub, dialogInfo(1, incomingDialog("a", "confirmed", "111"))));
    QTRY_COMPARE(lastWord(words), QString("CONNECT 111"));
    pbx->send(pbx->notify(sub, dialogInfo(2, incomingDialog("a", "confirmed", "111") +
                                                 incomingDialog("b", "early", "222"))));
    QTRY_COMPARE(lastWord(words), QString("CALL 222"));
    // the first one is gone from the full list: it is over, the second still rings
    pbx->send(pbx->notify(sub, dialogInfo(3, incomingDialog("b", "early", "222"))));
    QTRY_COMPARE(ended.size(), 1);
    // The end of the first call does not leave an END as the last word while the second still
    // rings.
    QCOMPARE(lastWord(words), QString("CALL 222"));
    QVERIFY(link.hasCalls());
    // 111 was connected and is closed by its absence from the list; 222 is neither connected nor
    // closed.
    QCOMPARE(journal("CallerID || '|' || (Connect IS NOT NULL) || (Disconnect IS NOT NULL)"),
             (QStringList{"111|11", "222|00"}));
    // deactivating ends what is still open
    link.DeactivateDevice();
    // Compared without waiting: DeactivateDevice() ends the open calls before it returns.
    QCOMPARE(ended.size(), 2);
    QCOMPARE(journal("CallerID || '|' || (Disconnect IS NOT NULL)"),
             (QStringList{"111|1", "222|1"}));
    // and ends the subscription at the telephone system
    const SipMessage last = pbx->nextRequest();
    // A SUBSCRIBE with Expires 0 is how SIP ends a subscription; the Call-ID shows which one is
    // meant.
    QCOMPARE(last.header("Expires"), QString("0"));
    QCOMPARE(last.header("Call-ID"), sub.header("Call-ID"));
}

void TstLinkDesk::subscriptionIsRefreshedAndRemadeWhenTheSystemForgotIt() {
    TFLinkDesk link(settings, &data->dm);
    // Short enough for the refresh to arrive within the five seconds nextRequest() waits.
    link.subscription()->expiresSeconds = 2;
    QCOMPARE(link.ActivateDevice(), LinkResult::Ok);
    const SipMessage first = pbx->nextRequest();
    QCOMPARE(first.header("Expires"), QString("2"));
    pbx->answer(first, 200, {{"Expires", "2"}});
    QTRY_VERIFY(link.isDeviceActive());

    // before it runs out: the same dialog, with the telephone system's tag
    const SipMessage refresh = pbx->nextRequest();
    QCOMPARE(refresh.header("Call-ID"), first.header("Call-ID"));
    QCOMPARE(headerParameter(refresh.header("To"), "tag"), QString("pbx1"));
    QVERIFY(link.isDeviceActive());

    // restarted, the telephone system knows no such subscription: a new one is made at once
    QSignalSpy online(&link, &DeviceLink::onlineChanged);
    pbx->answer(refresh, 481);
    const SipMessage again = pbx->nextRequest();
    QVERIFY(!again.method.isEmpty());
    // New Call-ID and no tag in To: this is a fresh subscription, not another refresh of the
    // forgotten one.
    QVERIFY(again.header("Call-ID") != first.header("Call-ID"));
    QVERIFY(headerParameter(again.header("To"), "tag").isEmpty());
    // The spy was made after the first activation, so its first entry is the loss. The second
    // follows when the new subscription is accepted.
    QCOMPARE(online.size(), 1);
    QVERIFY(!online[0][0].toBool());
    pbx->answer(again, 200, {{"Expires", "2"}}, "pbx2");
    QTRY_VERIFY(link.isDeviceActive());
    QCOMPARE(online.size(), 2);
}

void TstLinkDesk::unansweredRefreshIsShownLostAndRetried() {
    TFLinkDesk link(settings, &data->dm);
    DialogSubscription* s = link.subscription();
    // subscribed() grants 600 seconds, yet the refresh has to come within five, so the shorter
    // time asked for here is the one that counts. After about 300 ms without an answer the link
    // gives up, and some 200 ms later it starts again.
    s->expiresSeconds = 2;
    s->retransmitMs = 50;
    s->giveUpMs = 300;
    s->retryMs = 200;
    const SipMessage sub = subscribed(link);
    QVERIFY(!sub.method.isEmpty());
    QSignalSpy state(&link, &DeviceLink::deviceStateChanged);
    // the refresh and its retransmissions go unanswered
    const SipMessage refresh = pbx->nextRequest();
    QVERIFY(!refresh.method.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!link.isDeviceActive(), 3000);
    QVERIFY(state.size() >= 1);
    // Drops the retransmissions collected so far, which would otherwise be taken for the new
    // attempt.
    pbx->received.clear();
    // tried again from the start
    const SipMessage retried = pbx->nextRequest();
    QVERIFY(!retried.method.isEmpty());
    QVERIFY(retried.header("Call-ID") != sub.header("Call-ID"));
    pbx->answer(retried, 200, {{"Expires", "60"}});
    QTRY_VERIFY(link.isDeviceActive());
}

void TstLinkDesk::hostileOrForeignNotifiesChangeNothing() {
    TFLinkDesk link(settings, &data->dm);
    const SipMessage sub = subscribed(link);
    QVERIFY(!sub.method.isEmpty());
    QSignalSpy words(&link, &DeviceLink::lineState);

    // an entity in the body: answered, and not read
    pbx->send(pbx->notify(sub, "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                                   dialogInfo(1, incomingDialog("a", "early", "&x;"))));
    // The answer is 200 because the NOTIFY itself belongs to the subscription; just its body is
    // refused, and the call in it is not shown.
    QCOMPARE(pbx->nextResponse().status, 200);
    // another subscription's NOTIFY is refused
    SipMessage foreign = pbx->notify(sub, dialogInfo(2, incomingDialog("a", "early")));
    // Index 3 is the Call-ID in the order notify() adds its headers. Everything else still fits
    // the subscription.
    foreign.headers[3].second = "someone-else";
    pbx->send(foreign);
    QCOMPARE(pbx->nextResponse().status, 481);
    // and a NOTIFY from another port never reaches the link
    QUdpSocket stranger;
    stranger.bind(QHostAddress::LocalHost, 0);
    // The content fits the subscription in full, so the sender's port is the one thing that can
    // keep it out.
    stranger.writeDatagram(pbx->notify(sub, dialogInfo(3, incomingDialog("a", "early"))).toBytes(),
                           pbx->peer, pbx->peerPort);
    // Nothing is expected to happen, so there is no event to wait for and a fixed time has to do.
    // The sender gets no answer either, not even a refusal.
    QTest::qWait(200);
    QVERIFY(!stranger.hasPendingDatagrams());
    QVERIFY(words.isEmpty());
    QVERIFY(!link.hasCalls());
    QVERIFY(journal("CallerID").isEmpty());
    QVERIFY(link.isDeviceActive());
}

// UDP may deliver an older NOTIFY after a newer one, or the same one twice (our answer was
// lost): a call that ended must not ring again and leave a row that never closes.
void TstLinkDesk::lateOrRepeatedNotifyIsNotApplied() {
    TFLinkDesk link(settings, &data->dm);
    const SipMessage sub = subscribed(link);
    QVERIFY(!sub.method.isEmpty());
    QSignalSpy began(&link, &DeviceLink::incomingCallBegan);
    QSignalSpy ended(&link, &DeviceLink::callEnded);
    // Kept in a variable to be sent twice: the second time it arrives with CSeq 1 after CSeq 2 has
    // been handled.
    const SipMessage ringing = pbx->notify(sub, dialogInfo(1, incomingDialog("a", "early")));
    pbx->send(ringing);
    QTRY_COMPARE(began.size(), 1);
    pbx->send(pbx->notify(sub, dialogInfo(2, incomingDialog("a", "terminated"))));
    QTRY_COMPARE(ended.size(), 1);
    pbx->send(ringing);
    // The other way round: CSeq 3 is new, but the document repeats version 2. Checking the request
    // number alone would let the call ring again.
    pbx->send(pbx->notify(sub, dialogInfo(2, incomingDialog("a", "early"))));
    // Four messages were sent, and the outdated ones are answered with 200 as well. The fourth
    // answer shows that all have been handled, so the checks below do not run too early.
    for (int answers = 0; answers < 4; ++answers)
        QCOMPARE(pbx->nextResponse().status, 200);
    QCOMPARE(began.size(), 1);
    QVERIFY(!link.hasCalls());
    QCOMPARE(journal("(Disconnect IS NOT NULL)"), QStringList{"1"});
}

// A challenge the answer did not satisfy: the credentials are wrong, and the link does not
// keep sending them.
void TstLinkDesk::wrongPasswordIsNotRetriedForever() {
    TFLinkDesk link(settings, &data->dm);
    // Moves the regular new attempt far beyond the end of the test, so that a request seen in the
    // 300 ms below could only be the credentials sent again.
    link.subscription()->retryMs = 60000;
    QCOMPARE(link.ActivateDevice(), LinkResult::Ok);
    const QPair<QString, QString> challenge{"WWW-Authenticate",
                                            "Digest realm=\"pbx\", nonce=\"n1\""};
    pbx->answer(pbx->nextRequest(), 401, {challenge});
    // This refuses the request that carried the credentials; the one before had none.
    pbx->answer(pbx->nextRequest(), 401, {challenge});
    QTest::qWait(300);
    QVERIFY(pbx->received.isEmpty());
    QVERIFY(!link.isDeviceActive());
}

void TstLinkDesk::actionsAreDisabledWithAHint() {
    settings.desk.server.clear();
    TFLinkDesk link(settings, &data->dm);
    // Without a server there is nothing to activate. This shows no message: the single one counted
    // below begins with the hint for the refused dialling.
    QCOMPARE(link.ActivateDevice(), LinkResult::Unavailable);
    for (QAction* action : link.actions()) {
        QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        QCOMPARE(action->toolTip(), TFLinkDesk::notDrivableHint());
    }
    QCOMPARE(link.DialNumber("0301234567"), LinkResult::Unavailable);
    QCOMPARE(prompter.shown.size(), 1);
    QVERIFY(prompter.shown[0].text.startsWith(TFLinkDesk::notDrivableHint()));

    // The link already exists, and the next activation sees the changed settings. Port 99999 is
    // above the highest possible one, 65535, so the result is Failed instead of Unavailable, with
    // a message of its own.
    settings.desk.server = "pbx.invalid:99999";
    QCOMPARE(link.ActivateDevice(), LinkResult::Failed);
    QCOMPARE(prompter.shown.size(), 2);
}

// Not the variant without a GUI: the link offers QAction objects, which need a GUI application.
QTEST_MAIN(TstLinkDesk)
#include "tst_linkdesk.moc"
