#pragma once

#include <QObject>

class QSocketNotifier;

namespace qvn {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the GUI thread, so a session end or a
// kill runs the same orderly shutdown as the menu.
class UnixSignals : public QObject {
    Q_OBJECT
public:
    explicit UnixSignals(QObject* parent = nullptr);
    ~UnixSignals() override;

Q_SIGNALS:
    void terminationRequested(int signal);

private:
    QSocketNotifier* notifier = nullptr;
};

} // namespace qvn
