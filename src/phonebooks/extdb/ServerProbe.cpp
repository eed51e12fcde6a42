#include "phonebooks/extdb/ServerProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>

namespace qvn {

namespace {
// The protocol's SSLRequest: length 8, code 80877103.
const char SslRequest[] = {0, 0, 0, 8, 0x04, char(0xd2), 0x16, 0x2f};
constexpr int GuiSliceMs = 20;
} // namespace

bool postgresAnswers(const QString& host, int port, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const bool onGui = QCoreApplication::instance() &&
                       QThread::currentThread() == QCoreApplication::instance()->thread();
    // a worker blocks until the deadline; the GUI thread waits in short slices between events
    const auto slice = [&] {
        if (!onGui)
            return int(qMax<qint64>(0, deadline.remainingTime()));
        QCoreApplication::processEvents(QEventLoop::AllEvents, GuiSliceMs);
        return GuiSliceMs;
    };
    QTcpSocket probe;
    probe.connectToHost(host, quint16(port));
    while (probe.state() != QAbstractSocket::ConnectedState &&
           probe.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        probe.waitForConnected(slice());
    if (probe.state() != QAbstractSocket::ConnectedState)
        return false;
    probe.write(SslRequest, sizeof SslRequest);
    while (probe.bytesAvailable() == 0 && probe.state() == QAbstractSocket::ConnectedState &&
           !deadline.hasExpired())
        probe.waitForReadyRead(slice());
    return probe.bytesAvailable() > 0;
}

} // namespace qvn
