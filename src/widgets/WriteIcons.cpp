// qvn-write-icons FOLDER NAME SIZE...: writes FOLDER/<size>/NAME.png for the desktop's icon
// theme, drawn by the program's own icon code.
#include "widgets/AppIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

// Checks the arguments, then draws and saves one image per size, in the order given. It stops at
// the first failure, so files written before that remain. The exit code is 2 for too few
// arguments, 1 for a failed size and 0 on success.
int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "Aufruf: qvn-write-icons ORDNER NAME GRÖSSE...\n");
        return 2;
    }
    // Qt picks its platform when the application object is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        const QString dir = QStringLiteral("%1/%2").arg(folder).arg(size);
        // toInt() yields 0 for text that is not a number, so such an argument fails before a
        // folder is made.
        if (size <= 0 || !QDir().mkpath(dir) ||
            !qvn::appIconImage(size).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "qvn-write-icons: %s kann nicht geschrieben werden\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
