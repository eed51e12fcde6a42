/*
 * Routes the program's message boxes, questions and choosers to one exchangeable Prompter. The
 * free functions at the end go through prompter(), which looks up the installed object at each
 * call, so a swap takes effect with the next box. With none installed, calls fall back on a
 * console implementation.
 */
#include "base/Prompter.h"

#include <cstdio>

namespace qvn {

namespace {
Prompter* installed = nullptr;

// Until the program installs its dialogs (and in tools without a window), boxes go to the
// standard error output and every question is answered with its refusal.
class ConsolePrompter : public Prompter {
public:
    Answer message(const QString& caption, const QString& text, Buttons buttons, Icon) override {
        print(caption, text);
        switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::YesNoCancel:
        case Buttons::OkCancel:
            return Answer::Cancel;
        }
        // Reached when `buttons` matches none of the cases above; that counts as a refusal too.
        return Answer::Cancel;
    }
    std::optional<QString> inputText(const QString& caption, const QString& label, const QString&,
                                     bool) override {
        print(caption, label);
        // No value means that nothing was entered, which a caller can tell apart from an empty
        // text.
        return std::nullopt;
    }
    std::optional<int> pickItem(const QString& caption, const QString& label, const QStringList&,
                                int) override {
        print(caption, label);
        return std::nullopt;
    }
    std::optional<QString> pickFolder(const QString& caption, const QString&) override {
        print(caption, QString());
        return std::nullopt;
    }
    std::optional<QString> pickOpenFile(const QString& caption, const QString&,
                                        const QString&) override {
        print(caption, QString());
        return std::nullopt;
    }
    std::optional<QString> pickSaveFile(const QString& caption, const QString&, const QString&,
                                        QString*) override {
        print(caption, QString());
        return std::nullopt;
    }
    void showException(const QString& text) override { print(caption::Error, text); }

private:
    static void print(const QString& caption, const QString& text) {
        // qUtf8Printable() points into a temporary that lives only until the end of this
        // statement, so its result is used directly in the call.
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    }
};

Prompter& defaultPrompter() {
    // Built at first use, so a box raised while other static objects are still being constructed
    // finds it ready.
    static ConsolePrompter console;
    return console;
}
} // namespace

Prompter& prompter() {
    return installed ? *installed : defaultPrompter();
}

// Returns the Prompter installed before, or null if there was none, so a caller can put it back
// later. Nothing is deleted here; the object must stay alive as long as it is installed.
Prompter* setPrompter(Prompter* p) {
    Prompter* previous = installed;
    installed = p;
    return previous;
}

void info(const QString& text) {
    prompter().message(caption::Info, text);
}
void error(const QString& text) {
    prompter().message(caption::Error, text);
}
void warning(const QString& text) {
    prompter().message(caption::Warning, text);
}
void hint(const QString& text) {
    prompter().message(caption::Hint, text);
}

bool confirm(const QString& text) {
    // Any answer other than Yes counts as no, so without an installed Prompter confirm() returns
    // false.
    return prompter().message(caption::Question, text, Buttons::YesNo) == Answer::Yes;
}

void showException(const std::exception& e) {
    // The text is read as UTF-8, which matches Error: it stores its message through toStdString(),
    // so umlauts survive the round trip.
    prompter().showException(QString::fromUtf8(e.what()));
}

void showUnknownException() {
    prompter().showException(QStringLiteral("Unbekannter Fehler"));
}

} // namespace qvn
