#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace qvn {

// Every message box, input box, confirmation, picker and the standard exception display goes
// through the one installed Prompter: the Qt implementation shows real dialogs, tests install
// a scripted one that records what was shown and answers as told.

enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel };
enum class Answer { Ok, Yes, No, Cancel };
// A box's icon: the caption picks it ("Fehler" the error icon, "Warnung" the warning icon,
// "Frage" the question icon, any other the information icon) unless the box names its own.
enum class Icon { ByCaption, Information, Warning, Error, Question };

// The captions of the program's message boxes.
namespace caption {
inline const QString Info = QStringLiteral("Info");
inline const QString Error = QStringLiteral("Fehler");
inline const QString Question = QStringLiteral("Frage");
inline const QString Warning = QStringLiteral("Warnung");
inline const QString Hint = QStringLiteral("Hinweis");
} // namespace caption

class Prompter {
public:
    virtual ~Prompter() = default;

    // A message box with an OK button (or the given buttons); returns the button pressed.
    virtual Answer message(const QString& caption, const QString& text,
                           Buttons buttons = Buttons::Ok, Icon icon = Icon::ByCaption) = 0;
    virtual std::optional<QString> inputText(const QString& caption, const QString& label,
                                             const QString& initial, bool password = false) = 0;
    virtual std::optional<int> pickItem(const QString& caption, const QString& label,
                                        const QStringList& items, int current) = 0;
    virtual std::optional<QString> pickFolder(const QString& caption, const QString& startDir) = 0;
    virtual std::optional<QString> pickOpenFile(const QString& caption, const QString& startDir,
                                                const QString& filter) = 0;
    // `selectedFilter`, when given, names the filter (one of `filter`'s ";;" parts) shown
    // first and receives the one the user picked.
    virtual std::optional<QString> pickSaveFile(const QString& caption, const QString& startDir,
                                                const QString& filter,
                                                QString* selectedFilter = nullptr) = 0;
    // The standard exception display: an error that ended the step of an event handler.
    virtual void showException(const QString& text) = 0;
};

// The installed prompter; a Qt one is installed by the program, a scripted one by tests.
Prompter& prompter();
// Installs `p` (not owned) and returns the previous one; nullptr restores the default, which
// writes each box to the standard error output and answers every question with its refusal.
Prompter* setPrompter(Prompter* p);

// Short forms for the common boxes.
void info(const QString& text);
void error(const QString& text);
void warning(const QString& text);
void hint(const QString& text);
// "Frage" with Yes/No; true on Yes.
bool confirm(const QString& text);

// Shows the exception in the standard exception display.
void showException(const std::exception& e);
void showUnknownException();

// Runs `f` as an event handler does: any exception ends the step and is shown.
// Returns false when an exception was shown.
template <class F> bool guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showUnknownException();
    }
    return false;
}

} // namespace qvn
