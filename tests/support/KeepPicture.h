#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace qvn::test {

// With QVN_SCREENSHOT_DIR set, keeps a picture of the widget as <name>.png there, for a look by
// eye at its layout and texts.
inline void keepPicture(QWidget* widget, const QString& name) {
    if (const QString dir = qEnvironmentVariable("QVN_SCREENSHOT_DIR"); !dir.isEmpty())
        widget->grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// The same for the whole screen, window frames and stacking included (under X11).
inline void keepScreenPicture(const QString& name) {
    if (const QString dir = qEnvironmentVariable("QVN_SCREENSHOT_DIR"); !dir.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + name +
                                                             QStringLiteral(".png"));
}

} // namespace qvn::test
