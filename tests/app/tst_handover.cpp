/*
 * Exercises the number hand-over twice: the parser is fed byte strings directly, and a
 * HandOverServer is addressed through real local sockets. The init step replaces the server before
 * every test function and data row, so a shorter timeout or lower connection limit set by one test
 * does not reach the next. Server tests mostly go through exchange, which sends one request and
 * collects bytes until the server closes the connection. Client and server share the test's
 * thread, so the waits have to keep the event loop running.
 */
#include "app/HandOverProtocol.h"
#include "app/HandOverServer.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qvn;
using State = handover::Request::State;

// Lets State be a column type of the test data: addColumn and QFETCH find it through its metatype.
Q_DECLARE_METATYPE(State)

// The running copy's end of the hand-over, in this process; the second start's end against the
// real program is in tst_singleinstance.
class TstHandOver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void requestIsReadAsItArrives_data();
    void requestIsReadAsItArrives();
    void answersEveryRequest_data();
    void answersEveryRequest();
    void idleConnectionIsClosed();
    void connectionsBeyondTheLimitAreAnsweredBusy();

private:
    // Connects, sends `request` and waits for the server to answer and close.
    QByteArray exchange(const QByteArray& request);

    // Declared before the server so that it is destroyed after it: the folder with the socket
    // outlives the listener.
    QTemporaryDir folder;
    std::unique_ptr<HandOverServer> server;
};

// The assignment destroys the previous server before listen is called, so the same socket path can
// be used again.
void TstHandOver::init() {
    server = std::make_unique<HandOverServer>();
    QVERIFY(server->listen(folder.filePath(QStringLiteral("TelUri"))));
}

// The server closing the connection marks the end of the reply; there is no length or terminator
// to look for.
QByteArray TstHandOver::exchange(const QByteArray& request) {
    QLocalSocket client;
    client.connectToServer(folder.filePath(QStringLiteral("TelUri")));
    client.write(request);
    QByteArray reply;
    // No answer within the time leaves the reply short, and the comparison fails.
    QTest::qWaitFor(
        [&] {
            reply += client.readAll();
            return client.state() == QLocalSocket::UnconnectedState;
        },
        10000);
    // Whatever is still buffered when the wait ends belongs to the reply too.
    return reply + client.readAll();
}

// A request is a decimal length, a newline and the text. Incomplete means more bytes may still
// make it valid; TooLong and Bad are final.
void TstHandOver::requestIsReadAsItArrives_data() {
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("text");
    // Exactly the limit, which is still accepted; one byte more is not.
    const QByteArray longest(handover::MaxTextBytes, '7');
    QTest::newRow("nothing yet") << QByteArray() << State::Incomplete << QString();
    QTest::newRow("part of the length") << QByteArray("1") << State::Incomplete << QString();
    QTest::newRow("part of the text") << QByteArray("11\n0221") << State::Incomplete << QString();
    QTest::newRow("number") << QByteArray("11\n02211234567") << State::Complete << "02211234567";
    // The length counts UTF-8 bytes, not characters: four for "tel:" and two for each umlaut make
    // 8, though the text has 6 characters.
    QTest::newRow("utf-8") << QByteArray("8\ntel:\xc3\xa4\xc3\xb6") << State::Complete
                           << QStringLiteral("tel:äö");
    QTest::newRow("empty: only forward") << QByteArray("0\n") << State::Complete << QString();
    QTest::newRow("longest") << QByteArray::number(longest.size()) + '\n' + longest
                             << State::Complete << QString::fromLatin1(longest);
    // No text follows the length: the announcement alone is enough to refuse the request.
    QTest::newRow("one byte too long") << QByteArray::number(longest.size() + 1) + '\n'
                                       << State::TooLong << QString();
    QTest::newRow("huge length") << QByteArray("99999999\n") << State::TooLong << QString();
    // Surplus bytes spoil the request; they are not cut off to leave "12".
    QTest::newRow("more than announced") << QByteArray("2\n123") << State::Bad << QString();
    // An empty first line is not a zero: the request without text is written "0" and a newline.
    QTest::newRow("no length") << QByteArray("\n0221") << State::Bad << QString();
    QTest::newRow("signed length") << QByteArray("+2\n12") << State::Bad << QString();
    QTest::newRow("negative length") << QByteArray("-1\n") << State::Bad << QString();
    QTest::newRow("old command line") << QByteArray("dial\n0221") << State::Bad << QString();
    // Nine bytes without a newline are already Bad, while eight digits with one are still read as
    // a length. A sender that never ends the line is therefore not waited for.
    QTest::newRow("endless first line") << QByteArray(9, '1') << State::Bad << QString();
    QTest::newRow("alarm with something after it")
        << QByteArray("alarm\n0221") << State::Bad << QString();
}

void TstHandOver::requestIsReadAsItArrives() {
    QFETCH(QByteArray, received);
    QFETCH(State, state);
    QFETCH(QString, text);
    const handover::Request request = handover::parseRequest(received);
    QCOMPARE(request.state, state);
    QCOMPARE(request.text, text);
    // Complete rows must also encode back to the same bytes, which keeps both directions of the
    // format in step.
    if (state == State::Complete)
        QCOMPARE(handover::encodeRequest(text), received);
}

void TstHandOver::answersEveryRequest_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    // Lists the texts the server is to emit. An empty list means no signal at all; a list with one
    // empty string means one signal carrying an empty text.
    QTest::addColumn<QStringList>("received");
    QTest::newRow("dial") << handover::encodeRequest(QStringLiteral("0221 4711"))
                          << QByteArray("ok\n") << QStringList{QStringLiteral("0221 4711")};
    QTest::newRow("only forward") << handover::encodeRequest(QString()) << QByteArray("ok\n")
                                  << QStringList{QString()};
    // Only 1000 of the announced 70000 bytes are sent, so the answer must come without waiting for
    // the rest.
    QTest::newRow("too long") << QByteArray("70000\n") + QByteArray(1000, '1')
                              << QByteArray("too-long\n") << QStringList{};
    QTest::newRow("garbage") << QByteArray("GET / HTTP/1.0\r\n\r\n") << QByteArray("bad\n")
                             << QStringList{};
    QTest::newRow("alarm key: no text to dial")
        << handover::encodeAlarmRequest() << QByteArray("ok\n") << QStringList{};
}

void TstHandOver::answersEveryRequest() {
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, received);
    // Both spies are attached before the exchange, because the signals may be emitted while it is
    // still running.
    QSignalSpy spy(server.get(), &HandOverServer::received);
    QSignalSpy alarms(server.get(), &HandOverServer::alarmReceived);
    QCOMPARE(exchange(request), reply);
    const int alarmsWanted = request == handover::encodeAlarmRequest() ? 1 : 0;
    QTRY_COMPARE(alarms.count(), alarmsWanted);
    QTRY_COMPARE(spy.count(), received.size());
    QStringList texts;
    for (const QList<QVariant>& call : spy)
        texts << call.first().toString();
    QCOMPARE(texts, received);
}

// Covers a client that sends nothing and one that stops after 4 of 11 announced bytes. The timeout
// is 200 ms; the 10 seconds are only the upper bound of the wait.
void TstHandOver::idleConnectionIsClosed() {
    server->requestTimeoutMs = 200;
    QLocalSocket idle, halfway;
    for (QLocalSocket* client : {&idle, &halfway})
        client->connectToServer(folder.filePath(QStringLiteral("TelUri")));
    halfway.write("11\n0221");
    QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QLocalSocket::UnconnectedState, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(halfway.state(), QLocalSocket::UnconnectedState, 10000);
    // A closed connection makes room for the next.
    QCOMPARE(exchange(handover::encodeRequest(QStringLiteral("1"))), QByteArray("ok\n"));
}

void TstHandOver::connectionsBeyondTheLimitAreAnsweredBusy() {
    server->maxConnections = 3;
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(folder.filePath(QStringLiteral("TelUri")));
    }
    // Yields -1 while a client is still connecting, which can never equal the expected count, so
    // the comparison is retried until all ten have an outcome.
    const auto settled = [&idle] {
        int open = 0;
        for (const auto& client : idle) {
            client->readAll();
            if (client->state() == QLocalSocket::ConnectingState)
                return -1;
            open += client->state() == QLocalSocket::ConnectedState;
        }
        return open;
    };
    // Of ten clients three keep their connection and seven are closed again.
    QTRY_COMPARE_WITH_TIMEOUT(settled(), 3, 10000);
    QCOMPARE(exchange(handover::encodeRequest(QStringLiteral("1"))), QByteArray("busy\n"));
    // Gives back the place held by the client that connected first.
    idle.front()->abort();
    // Repeats the whole exchange until it succeeds, since the server learns of the abort only
    // through its own events.
    QTRY_COMPARE(exchange(handover::encodeRequest(QStringLiteral("1"))), QByteArray("ok\n"));
}

QTEST_GUILESS_MAIN(TstHandOver)
#include "tst_handover.moc"
