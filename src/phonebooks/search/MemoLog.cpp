#include "phonebooks/search/MemoLog.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>

namespace qvn {

CheckLog memoLog(QPlainTextEdit* memo) {
    const QPointer<QPlainTextEdit> target(memo);
    return CheckLog([target](const QString& line) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, line] {
                if (target)
                    target->appendPlainText(line);
            },
            Qt::QueuedConnection);
    });
}

} // namespace qvn
