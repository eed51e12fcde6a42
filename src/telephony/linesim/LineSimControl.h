#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class SimulatedTelephonyService;

// The commands of qvn-linesim, which plays the far ends of the simulated telephony service:
//
//   lines                            index, name, "open" or "closed"
//   incoming <line> <number> [<name>] a call arrives; prints its call id
//   answer <callid>                  the far end answers (an outgoing call connects)
//   busy <callid>                    the far end is busy
//   hangup <callid>                  the far end hangs up
//   calls                            call id, handle, line, state text, caller, called, digits sent
//   remove <line>                    a line disappears (device close)
//   add <name>                       a line appears
//
// Output lines are tab-separated. The tool sends its arguments to the running Quorvin over a
// local socket in the user's runtime folder; LineSimControlServer answers.

// The socket of the running service: "quorvin-linesim" in the checked private runtime folder of
// the lock and the hand-over (RuntimeFolder). Throws qvn::Error with the reason when there is
// none.
QString lineSimSocketPath();
QString lineSimUsage();
// Throws qvn::Error with the usage when the command or its argument count is wrong.
void checkLineSimArguments(const QStringList& args);
// Runs one command on the service; returns its output. Throws qvn::Error when it is refused.
QString runLineSimCommand(SimulatedTelephonyService& service, const QStringList& args);

// Wire format: the request is a JSON array of the arguments, the reply a JSON object
// {"ok": bool, "output": text, "error": text}; each is one line.
QByteArray encodeLineSimRequest(const QStringList& args);
QStringList decodeLineSimRequest(const QByteArray& line);

struct LineSimReply {
    bool ok = false;
    QString output; // on success
    QString error;  // otherwise
};
QByteArray encodeLineSimReply(const LineSimReply& reply);
LineSimReply decodeLineSimReply(const QByteArray& line);

// Sends a command to the running service and waits for its reply. Throws qvn::Error when no
// Quorvin answers.
LineSimReply sendLineSimCommand(const QStringList& args, int timeoutMs = 5000);

} // namespace qvn
