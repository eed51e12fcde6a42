/*
 * Hands a text to the running copy over a local socket, with a new connection for each attempt,
 * and blocks the calling thread meanwhile. The answers "ok", "too-long" and "bad" are final;
 * "busy", silence or a failed connection lead to a pause and another attempt. One deadline covers
 * all attempts, so the waits within them shrink as time passes.
 */
#include "app/HandOverClient.h"

#include "app/HandOverProtocol.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include <algorithm>

namespace qvn {

namespace {
constexpr int RetryPauseMs = 100;

// remainingTime() is -1 for a deadline that never expires, and the socket waits take -1 as no
// limit; the clamp keeps each wait finite.
int msLeft(const QDeadlineTimer& deadline) {
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

// One connection: the request out, the answer line back (empty when none came).
QByteArray exchange(const QString& path, const QByteArray& request,
                    const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(msLeft(deadline)))
        return {};
    socket.write(request);
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(msLeft(deadline)))
        reply += socket.readAll();
    reply += socket.readAll(); // an answer that came with the close
    // A reply without its line end counts as none, so a cut-off answer leads to another attempt.
    const qsizetype lineEnd = reply.indexOf('\n');
    return lineEnd < 0 ? QByteArray() : reply.left(lineEnd);
}

// An empty text asks only for the window to come forward, so the remark that nothing was dialed is
// left out.
QString nothingDialed(const QString& text, const QString& why) {
    if (text.isEmpty())
        return why + QLatin1Char('.');
    return why + QStringLiteral("; es wurde nichts gewählt.");
}
} // namespace

QString handOverTo(const QString& path, const QString& text, int patienceMs) {
    // The limit counts UTF-8 bytes, not characters: "ä" takes two.
    const qint64 bytes = text.toUtf8().size();
    const QString tooLong =
        QStringLiteral("Die Übergabe an das laufende Quorvin ist zu lang (%1 Bytes, höchstens %2) "
                       "und wurde abgelehnt")
            .arg(bytes)
            .arg(handover::MaxTextBytes);
    if (bytes > handover::MaxTextBytes)
        return nothingDialed(text, tooLong);
    const QByteArray request = handover::encodeRequest(text);
    const QDeadlineTimer deadline(patienceMs);
    QByteArray reply;
    for (;;) {
        reply = exchange(path, request, deadline);
        if (reply == handover::Ok)
            return {};
        if (reply == handover::TooLong)
            return nothingDialed(text, tooLong);
        if (reply == handover::Bad)
            return nothingDialed(text,
                                 QStringLiteral("Das laufende Quorvin hat die Übergabe abgelehnt"));
        // Checked after the exchange, so even a patience of 0 gets one attempt.
        if (deadline.hasExpired())
            break;
        QThread::msleep(RetryPauseMs);
    }
    // `reply` holds the result of the last attempt only; an earlier "busy" followed by silence is
    // reported as no answer.
    if (reply == handover::Busy)
        return nothingDialed(
            text, QStringLiteral("Das laufende Quorvin nimmt gerade keine weitere Übergabe an"));
    return nothingDialed(text, QStringLiteral("Das laufende Quorvin antwortet nicht"));
}

} // namespace qvn
