#include "phonebooks/extdb/ServerProbe.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace qvn {

namespace {
// The protocol's SSLRequest: length 8, code 80877103.
const char SslRequest[] = {0, 0, 0, 8, 0x04, char(0xd2), 0x16, 0x2f};
} // namespace

bool postgresAnswers(const QString& host, int port, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto left = [&] {
        return int(qMax<qint64>(0, deadline.remainingTime()));
    };
    QTcpSocket probe;
    probe.connectToHost(host, quint16(port));
    if (!probe.waitForConnected(left()))
        return false;
    probe.write(SslRequest, sizeof SslRequest);
    while (probe.bytesAvailable() == 0 && probe.state() == QAbstractSocket::ConnectedState &&
           !deadline.hasExpired())
        probe.waitForReadyRead(left());
    return probe.bytesAvailable() > 0;
}

} // namespace qvn
