/*
 * Holds both ends of a one-line JSON exchange that steers the simulated telephone service through
 * a local socket. The sending end encodes the arguments, waits for a full line and decodes the
 * reply. For the receiving end there are the request decoder, the reply encoder and
 * runLineSimCommand(), which checks the arguments, calls the service and returns its result as
 * text. Wrong arguments and a failed connection are thrown as Error with a German message.
 */
#include "telephony/linesim/LineSimControl.h"

#include "base/Error.h"
#include "base/RuntimeFolder.h"
#include "telephony/linesim/SimulatedTelephonyService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

namespace qvn {

namespace {

// The argument limits do not count the command word itself.
struct CommandShape {
    const char* name;
    int minArgs;
    int maxArgs;
};

// Must agree with the branches in runLineSimCommand(): a name listed only here would pass the
// check and return empty text without doing anything. The minimum counts also cover the indexes
// used there.
constexpr CommandShape Commands[] = {
    {"lines", 0, 0},  {"incoming", 2, 3}, {"answer", 1, 1}, {"busy", 1, 1},
    {"hangup", 1, 1}, {"calls", 0, 0},    {"remove", 1, 1}, {"add", 1, 1},
};

quint32 numberArgument(const QString& text, const QString& what) {
    bool ok = false;
    // toUInt() clears ok for empty text, a negative number or a value beyond 32 bits: "12" gives
    // 12, while "12a" and "-1" throw.
    const uint value = text.toUInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("%1 \"%2\" ist keine Zahl.").arg(what, text));
    return value;
}

int lineArgument(const QString& text) {
    return static_cast<int>(numberArgument(text, QStringLiteral("Die Leitung")));
}

quint32 callArgument(const QString& text) {
    return numberArgument(text, QStringLiteral("Die Anruf-ID"));
}

QString listLines(const SimulatedTelephonyService& service) {
    QString out;
    const auto lines = service.lines();
    for (int i = 0; i < lines.size(); ++i) {
        // Name and open state go in through a single arg() call, so a line name that happens to
        // contain %3 is not expanded again.
        out += QStringLiteral("%1\t%2\t%3\n")
                   .arg(i)
                   .arg(lines[i].name,
                        lines[i].open ? QStringLiteral("open") : QStringLiteral("closed"));
    }
    return out;
}

QString listCalls(const SimulatedTelephonyService& service) {
    QString out;
    for (const CallSnapshot& call : service.calls()) {
        // An empty address or digit string still takes its place between the tabs, so each row
        // keeps its seven columns.
        out += QStringList{QString::number(call.callId),
                           QString::number(call.handle),
                           QString::number(service.lineIndex(call.line)),
                           callStateText(call.state),
                           call.caller.address,
                           call.called.address,
                           call.digitsSent}
                   .join(QLatin1Char('\t')) +
               QLatin1Char('\n');
    }
    return out;
}

} // namespace

QString lineSimSocketPath() {
    const RuntimeFolder runtime = RuntimeFolder::find();
    // Without a usable runtime folder there is no path, and sendLineSimCommand() fails here with
    // the folder's own reason before it tries to connect.
    if (!runtime.isUsable())
        throw Error(runtime.problem());
    return runtime.path() + QStringLiteral("/quorvin-linesim");
}

QString lineSimUsage() {
    return QStringLiteral("Aufruf:\n"
                          "  qvn-linesim lines\n"
                          "  qvn-linesim incoming <line> <number> [<name>]\n"
                          "  qvn-linesim answer <callid>\n"
                          "  qvn-linesim busy <callid>\n"
                          "  qvn-linesim hangup <callid>\n"
                          "  qvn-linesim calls\n"
                          "  qvn-linesim remove <line>\n"
                          "  qvn-linesim add <name>\n");
}

void checkLineSimArguments(const QStringList& args) {
    if (!args.isEmpty()) {
        // The command word is taken off: incoming with "0" and "123" counts 2 and fits its range
        // of 2 to 3, while incoming with "0" alone counts 1 and ends in the usage text.
        const int count = static_cast<int>(args.size()) - 1;
        for (const CommandShape& shape : Commands) {
            if (args.first() == QLatin1String(shape.name) && count >= shape.minArgs &&
                count <= shape.maxArgs)
                return;
        }
    }
    throw Error(lineSimUsage());
}

QString runLineSimCommand(SimulatedTelephonyService& service, const QStringList& args) {
    // Has to come first, because args.first(), args[1] and args[2] below do no range check of
    // their own.
    checkLineSimArguments(args);
    const QString& command = args.first();
    if (command == QLatin1String("lines"))
        return listLines(service);
    if (command == QLatin1String("calls"))
        return listCalls(service);
    if (command == QLatin1String("incoming")) {
        // value(3) gives an empty name when the optional argument is left out, where args[3] would
        // be out of range.
        const quint32 callId = service.incomingCall(lineArgument(args[1]), args[2], args.value(3));
        return QString::number(callId) + QLatin1Char('\n');
    }
    if (command == QLatin1String("answer"))
        service.farEndAnswer(callArgument(args[1]));
    else if (command == QLatin1String("busy"))
        service.farEndBusy(callArgument(args[1]));
    else if (command == QLatin1String("hangup"))
        service.farEndHangup(callArgument(args[1]));
    else if (command == QLatin1String("remove"))
        service.removeLine(lineArgument(args[1]));
    else if (command == QLatin1String("add"))
        return QString::number(service.addLine(args[1])) + QLatin1Char('\n');
    // Commands that only act have nothing to print, so success is an empty text.
    return QString();
}

QByteArray encodeLineSimRequest(const QStringList& args) {
    // Compact JSON has no line breaks and escapes those inside strings, so the added newline is
    // the only one and marks the end of the request.
    return QJsonDocument(QJsonArray::fromStringList(args)).toJson(QJsonDocument::Compact) + '\n';
}

QStringList decodeLineSimRequest(const QByteArray& line) {
    QStringList args;
    // Text that is no JSON array gives an empty list, which checkLineSimArguments() turns down
    // with the usage text. An element that is not a string becomes an empty one.
    for (const QJsonValue& value : QJsonDocument::fromJson(line).array())
        args.append(value.toString());
    return args;
}

QByteArray encodeLineSimReply(const LineSimReply& reply) {
    const QJsonObject object{{QStringLiteral("ok"), reply.ok},
                             {QStringLiteral("output"), reply.output},
                             {QStringLiteral("error"), reply.error}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

LineSimReply decodeLineSimReply(const QByteArray& line) {
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    // Broken JSON, a value that is no object and an empty object all end up here and become a
    // failed reply instead of an exception. In other objects a missing key reads as false or empty
    // text.
    if (object.isEmpty())
        return {false, QString(), QStringLiteral("Unverständliche Antwort von Quorvin.")};
    return {object.value(QStringLiteral("ok")).toBool(),
            object.value(QStringLiteral("output")).toString(),
            object.value(QStringLiteral("error")).toString()};
}

LineSimReply sendLineSimCommand(const QStringList& args, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(lineSimSocketPath());
    if (!socket.waitForConnected(timeoutMs))
        throw Error(QStringLiteral("Quorvin läuft nicht oder nutzt keine simulierte "
                                   "Telefonanlage (%1).")
                        .arg(socket.errorString()));
    socket.write(encodeLineSimRequest(args));
    QByteArray reply;
    // A reply may arrive in pieces, so reading goes on until the newline. The timeout applies to
    // each wait and not to the whole exchange: at 1000 ms, a reply in three pieces may take almost
    // 3 seconds.
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            throw Error(QStringLiteral("Quorvin antwortet nicht (%1).").arg(socket.errorString()));
        reply += socket.readAll();
    }
    return decodeLineSimReply(reply);
}

} // namespace qvn
