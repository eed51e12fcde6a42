// The vCard reader on a long quoted-printable value (a note or a photo of a .vcf file), once in
// one line and once broken into lines of ten characters with soft breaks, as mail programs
// write it: the breaks must cost no more than the bytes they add (goal <= 2x).
#include "BenchRun.h"
#include "phonebooks/addressbook/VCardReader.h"

#include <QCoreApplication>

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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::ScriptedPrompter messages;
    benchmark::RegisterBenchmark("OneLine", Read, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SoftBreaks", Read, true)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    return bench::runWithRatios(messages, [](const bench::FigureReporter& r) {
        const double broken = r.figure("SoftBreaks");
        const double plain = r.figure("OneLine");
        std::printf("\nquoted-printable note of %d x 10 characters (goal <= 2x one line)\n",
                    pieces());
        std::printf("%-12s %10.2f ms\n%-12s %10.2f ms\n%-12s %10.2fx\n", "soft breaks", broken,
                    "one line", plain, "ratio", broken / plain);
    });
}
