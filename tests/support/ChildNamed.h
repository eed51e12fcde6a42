#pragma once

#include <QObject>

// A control of `root` found as a user finds it: by its objectName. The test ends when there is
// none of that name and type.
template <class T = QWidget> T* childNamed(const QObject& root, const char* name) {
    T* child = root.findChild<T*>(QLatin1String(name));
    if (!child)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return child;
}
