// Another X client for the selection tests.
//   qvn_x11_peer primary TEXT   owns the PRIMARY selection with TEXT
//   qvn_x11_peer copier [TEXT]  a focused window that puts TEXT on the clipboard on Ctrl+C
// Reports on stdout, one line each: "ready", "copy" for Ctrl+C, "key X" for other typed keys.
// RESOURCE_NAME in the environment sets the window's WM_CLASS instance name.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class CopierWindow : public QRasterWindow {
public:
    explicit CopierWindow(QString copyText)
        : copyText(std::move(copyText)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white);
    }
    void focusInEvent(QFocusEvent*) override {
        if (!ready)
            say(QStringLiteral("ready"));
        ready = true;
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Copy)) {
            if (!copyText.isEmpty())
                QGuiApplication::clipboard()->setText(copyText);
            say(QStringLiteral("copy"));
        } else if (!e->text().isEmpty()) {
            say(QStringLiteral("key ") + e->text());
        }
    }

private:
    QString copyText;
    bool ready = false;
};

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const QString text = args.value(2);
    if (mode == QLatin1String("primary")) {
        QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
        say(QStringLiteral("ready"));
        return app.exec();
    }
    if (mode == QLatin1String("copier")) {
        CopierWindow window(text);
        window.resize(200, 100);
        window.show();
        window.requestActivate();
        return app.exec();
    }
    return 2;
}
