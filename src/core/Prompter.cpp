/*
 * Sends the program's messages and questions through one replaceable Prompter. The free functions
 * look it up on each call, so a replacement takes effect at once.
 */
#include "core/Prompter.h"

#include "core/QtPrompter.h"

namespace qvn {

namespace {
// Not owned; an installed prompter must outlive its use. Null selects the default.
Prompter* installed = nullptr;

Prompter& defaultPrompter() {
    // Built on first use, so never when a replacement is always installed.
    static QtPrompter qtPrompter;
    return qtPrompter;
}
} // namespace

Prompter& prompter() {
    return installed ? *installed : defaultPrompter();
}

// Returns what was installed before, possibly null, so that passing it back restores the earlier
// state.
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
    return prompter().message(caption::Question, text, Buttons::YesNo) == Answer::Yes;
}

void showException(const std::exception& e) {
    prompter().showException(QString::fromUtf8(e.what()));
}

void showUnknownException() {
    prompter().showException(QStringLiteral("Unbekannter Fehler"));
}

} // namespace qvn
