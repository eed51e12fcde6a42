// qvn-linesim: plays the far ends of the simulated telephony service in a running Quorvin.

#include "base/Error.h"
#include "telephony/linesim/LineSimControl.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
// Usage means nothing was sent, Refused that the service answered with an error, and NoService
// that sending or waiting for the reply failed.
enum ExitCode { Success = 0, Refused = 1, Usage = 2, NoService = 3 };

// Writes the text in the local encoding and ends it with one newline if it has none; empty text
// prints nothing, not even a blank line.
void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Drops the program name, leaving the command first.
    const QStringList args = app.arguments().mid(1);
    try {
        qvn::checkLineSimArguments(args);
    } catch (const qvn::Error& e) {
        print(stderr, e.message());
        return Usage;
    }
    try {
        const qvn::LineSimReply reply = qvn::sendLineSimCommand(args);
        if (!reply.ok) {
            print(stderr, reply.error);
            return Refused;
        }
        print(stdout, reply.output);
        return Success;
    } catch (const qvn::Error& e) {
        print(stderr, e.message());
        return NoService;
    }
}
