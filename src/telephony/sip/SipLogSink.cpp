/*
 * Passes the SIP library's log messages to Qt logging with registered secrets blanked out. Each
 * message is joined to its domain, masked on the thread that logged it, then posted to the
 * application object, whose thread writes it. Masking covers only secrets registered beforehand,
 * so register a secret before the library can log it.
 */
#include "telephony/sip/SipLogSink.h"

#include "telephony/TelephonyLog.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSet>
#include <linphone++/linphone.hh>

namespace qvn {

namespace {

// Guards the set, which logging threads read while maskInSipLog() may be inserting.
QMutex secretsLock;
QSet<QString>& secrets() {
    static QSet<QString> set;
    return set;
}

class QueuedLogListener : public linphone::LoggingServiceListener {
public:
    void onLogMessageWritten(const std::shared_ptr<linphone::LoggingService>&,
                             const std::string& domain, linphone::LogLevel level,
                             const std::string& message) override {
        // Masked here already, so a secret never sits in a queued event.
        const QString line =
            maskedSipLogLine(QString::fromStdString(domain) + QStringLiteral(": ") +
                             QString::fromStdString(message));
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        // The lambda copies line and level because it runs after this callback has returned.
        QMetaObject::invokeMethod(
            app,
            [line, level] {
                if (level == linphone::LogLevel::Error || level == linphone::LogLevel::Fatal)
                    qCWarning(lcSip).noquote() << line;
                else
                    qCDebug(lcSip).noquote() << line;
            },
            Qt::QueuedConnection);
    }
};

} // namespace

void installSipLogSink() {
    // Held for the program's life: the service keeps only a weak reference to listeners.
    static std::shared_ptr<linphone::LoggingService> service;
    static std::shared_ptr<QueuedLogListener> listener;
    // Later calls change nothing, so the log level stays as chosen at the first call.
    if (service)
        return;
    service = linphone::LoggingService::get();
    listener = std::make_shared<QueuedLogListener>();
    service->addListener(listener);
    service->setLogLevel(lcSip().isDebugEnabled() ? linphone::LogLevel::Message
                                                  : linphone::LogLevel::Warning);
}

void maskInSipLog(const QString& secret) {
    // Replacing an empty text would insert "***" around every character.
    if (secret.isEmpty())
        return;
    QMutexLocker lock(&secretsLock);
    secrets().insert(secret);
}

QString maskedSipLogLine(const QString& line) {
    QString masked = line;
    QMutexLocker lock(&secretsLock);
    // Matching is case-sensitive: with "abc" registered, "abc ABC" becomes "*** ABC".
    for (const QString& secret : secrets())
        masked.replace(secret, QStringLiteral("***"));
    return masked;
}

} // namespace qvn
