#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace qvn::test {

// With QVN_SCREENSHOT_DIR set, keeps a picture of the window for a look by eye.
inline void keepPicture(QWidget* w, const QString& name) {
    if (const QString dir = qEnvironmentVariable("QVN_SCREENSHOT_DIR"); !dir.isEmpty())
        w->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

} // namespace qvn::test
