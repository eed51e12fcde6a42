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

QString nothingDialed(const QString& text, const QString& why) {
    if (text.isEmpty())
        return why + QLatin1Char('.');
    return why + QStringLiteral("; es wurde nichts gewählt.");
}
// Sends `request` until the running copy gives a final answer (anything but "busy" or none),
// for at most `patienceMs`; the last answer.
QByteArray deliver(const QString& path, const QByteArray& request, int patienceMs) {
    const QDeadlineTimer deadline(patienceMs);
    for (;;) {
        const QByteArray reply = exchange(path, request, deadline);
        if (reply == handover::Ok || reply == handover::TooLong || reply == handover::Bad ||
            deadline.hasExpired())
            return reply;
        QThread::msleep(RetryPauseMs);
    }
}

// Why an answer other than "ok" or "too-long" means the request was not taken.
QString refusal(const QByteArray& reply) {
    if (reply == handover::Bad)
        return QStringLiteral("Das laufende Quorvin hat die Übergabe abgelehnt");
    if (reply == handover::Busy)
        return QStringLiteral("Das laufende Quorvin nimmt gerade keine weitere Übergabe an");
    return QStringLiteral("Das laufende Quorvin antwortet nicht");
}
} // namespace

QString handOverTo(const QString& path, const QString& text, int patienceMs) {
    const qint64 bytes = text.toUtf8().size();
    const QString tooLong =
        QStringLiteral("Die Übergabe an das laufende Quorvin ist zu lang (%1 Bytes, höchstens %2) "
                       "und wurde abgelehnt")
            .arg(bytes)
            .arg(handover::MaxTextBytes);
    if (bytes > handover::MaxTextBytes)
        return nothingDialed(text, tooLong);
    const QByteArray reply = deliver(path, handover::encodeRequest(text), patienceMs);
    if (reply == handover::Ok)
        return {};
    return nothingDialed(text, reply == handover::TooLong ? tooLong : refusal(reply));
}

QString handOverAlarmTo(const QString& path, int patienceMs) {
    const QByteArray reply = deliver(path, handover::encodeAlarmRequest(), patienceMs);
    if (reply == handover::Ok)
        return {};
    return refusal(reply) + QStringLiteral("; es wurde kein Alarm ausgelöst.");
}

} // namespace qvn
