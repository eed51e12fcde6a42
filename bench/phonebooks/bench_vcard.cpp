// The vCard reader on a long quoted-printable value (a note or a photo of a .vcf file), once in
// one line and once broken into lines of ten characters with soft breaks, as mail programs
// write it: the breaks must cost no more than the bytes and lines they add (goal <= 4x: the
// broken form is 30 % longer, in 100,000 lines). And a CardDAV answer of 50 MB from a server on
// loopback: the time to its cards against reading the same bytes from a bare socket, and the
// longest event-loop stall meanwhile (goal <= 50 ms).
#include "BenchRun.h"
#include "phonebooks/addressbook/CardDavClient.h"
#include "phonebooks/addressbook/VCardReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace qvn;

namespace {

const QByteArray Piece = "abcdefghij";

int pieces() {
    return bench::envInt("QVN_BENCH_VCARD_PIECES", 100000);
}

QByteArray card(int count, bool softBreaks) {
    QByteArray data = "BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:";
    for (int i = 0; i < count; ++i)
        data += softBreaks ? Piece + "=\r\n" : Piece;
    return data + "\r\nEND:VCARD\r\n";
}

void Read(benchmark::State& state, bool softBreaks) {
    const QByteArray data = card(pieces(), softBreaks);
    for (auto _ : state) {
        const QList<VCard> cards = readVCards(data);
        // the value read whole, or the figure means nothing
        const VCardProperty* note = cards.isEmpty() ? nullptr : cards.first().first("NOTE");
        if (!note || note->rawValue.size() != pieces() * Piece.size()) {
            state.SkipWithError("the note was not read whole");
            return;
        }
        benchmark::DoNotOptimize(cards);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}

// 2 KB cards up to 50 MB, as one addressbook-query answer.
struct BigAnswer {
    QByteArray http;
    int cards = 0;
    BigAnswer() {
        QByteArray body = R"(<?xml version="1.0" encoding="utf-8"?>)"
                          R"(<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">)";
        const QByteArray note(1900, 'n');
        while (body.size() < 50 * 1024 * 1024) {
            body += "<response><href>/k/" + QByteArray::number(cards) +
                    ".vcf</href><propstat><prop><getlastmodified>Sun, 03 Jan 2027 10:00:00 "
                    "GMT</getlastmodified><C:address-data>BEGIN:VCARD\nVERSION:3.0\nUID:u" +
                    QByteArray::number(cards) + "\nN:Name" + QByteArray::number(cards) +
                    ";Anna\nTEL:0221 " + QByteArray::number(cards) + "\nNOTE:" + note +
                    "\nEND:VCARD\n</C:address-data></prop></propstat></response>";
            ++cards;
        }
        body += "</multistatus>";
        http = "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
};

const BigAnswer& bigAnswer() {
    static const BigAnswer answer;
    return answer;
}

// Answers every connection with the big answer once it has read a request.
struct AnswerServer {
    QTcpServer server;
    AnswerServer() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* s = server.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                s->readAll();
                s->write(bigAnswer().http);
                s->disconnectFromHost();
            });
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        });
    }
};

// The longest gap between passes of the event loop while it lives, in ms.
struct LongestStall {
    QElapsedTimer clock;
    qint64 lastPass = 0;
    qint64 longest = 0;
    QTimer ticks;
    LongestStall() {
        clock.start();
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, [this] {
            longest = std::max(longest, clock.nsecsElapsed() - lastPass);
            lastPass = clock.nsecsElapsed();
        });
        ticks.start();
    }
    double ms() const { return double(longest) / 1e6; }
};

void CardDavFetch(benchmark::State& state) {
    AnswerServer server;
    for (auto _ : state) {
        carddav::AddressBookFetch fetch;
        int delivered = -1;
        QObject::connect(
            &fetch, &carddav::AddressBookFetch::fetched,
            [&](const QList<carddav::ServerCard>& cards) { delivered = int(cards.size()); });
        QObject::connect(&fetch, &carddav::AddressBookFetch::failed,
                         [&](const QString& why) { state.SkipWithError(qPrintable(why)); });
        const LongestStall stall;
        QElapsedTimer elapsed;
        elapsed.start();
        fetch.start(QStringLiteral("http://127.0.0.1:%1/k/").arg(server.server.serverPort()), {},
                    {}, 60000);
        QTest::qWaitFor([&] { return delivered >= 0 || !fetch.isRunning(); }, 60000);
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        state.counters["stall_ms"] = stall.ms();
        if (delivered != bigAnswer().cards)
            state.SkipWithError("not every card of the answer was delivered");
    }
}

void BareSocket(benchmark::State& state) {
    AnswerServer server;
    for (auto _ : state) {
        QTcpSocket socket;
        qint64 received = 0;
        QObject::connect(&socket, &QTcpSocket::readyRead,
                         [&] { received += socket.readAll().size(); });
        QElapsedTimer elapsed;
        elapsed.start();
        socket.connectToHost(QHostAddress::LocalHost, server.server.serverPort());
        socket.write("GET / HTTP/1.1\r\n\r\n");
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 60000);
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        if (received != bigAnswer().http.size())
            state.SkipWithError("the answer did not arrive whole");
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::ScriptedPrompter messages;
    benchmark::RegisterBenchmark("OneLine", Read, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SoftBreaks", Read, true)->Unit(benchmark::kMillisecond);
    bigAnswer();
    benchmark::RegisterBenchmark("CardDavFetch", CardDavFetch)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BareSocket", BareSocket)
        ->UseManualTime()
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    return bench::runWithRatios(messages, [](const bench::FigureReporter& r) {
        const double broken = r.figure("SoftBreaks");
        const double plain = r.figure("OneLine");
        std::printf("\nquoted-printable note of %d x 10 characters (goal <= 4x one line)\n",
                    pieces());
        std::printf("%-12s %10.2f ms\n%-12s %10.2f ms\n%-12s %10.2fx\n", "soft breaks", broken,
                    "one line", plain, "ratio", broken / plain);
        const double fetch = r.figure("CardDavFetch/iterations:3/manual_time");
        const double bare = r.figure("BareSocket/iterations:3/manual_time");
        std::printf("\nCardDAV answer of 50 MB, %d cards, to its cards (stall: see stall_ms, "
                    "goal <= 50 ms)\n",
                    bigAnswer().cards);
        std::printf("%-12s %10.2f ms\n%-12s %10.2f ms\n%-12s %10.2fx\n", "fetch", fetch,
                    "bare socket", bare, "ratio", fetch / bare);
    });
}
