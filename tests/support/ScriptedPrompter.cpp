/*
 * Stands in for the program's dialogs: each call is noted in shown and answered from the queue
 * answers. The constructor installs the object as the prompter and the destructor puts the earlier
 * one back, so nested ones must end in reverse order. takeAnswer() takes from the front of the
 * queue, and takeText() builds on it for the dialogs that return text.
 */
#include "ScriptedPrompter.h"

#include <utility>

namespace qvn::test {

ScriptedPrompter::ScriptedPrompter() {
    previous = setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter() {
    setPrompter(previous);
}

QStringList ScriptedPrompter::texts() const {
    QStringList result;
    for (const Shown& s : shown)
        result << s.text;
    return result;
}

QStringList ScriptedPrompter::exceptions() const {
    QStringList result;
    for (const Shown& s : shown)
        if (s.kind == QLatin1String("exception"))
            result << s.text;
    return result;
}

std::optional<QVariant> ScriptedPrompter::takeAnswer() {
    if (answers.isEmpty())
        return std::nullopt;
    return answers.takeFirst();
}

std::optional<QString> ScriptedPrompter::takeText() {
    const auto answer = takeAnswer();
    // An invalid QVariant in the queue plays a cancelled dialog and uses up its place; an empty
    // queue has the same result.
    if (!answer || !answer->isValid())
        return std::nullopt;
    return answer->toString();
}

Answer ScriptedPrompter::message(const QString& caption, const QString& text, Buttons buttons,
                                 Icon icon) {
    shown.append({QStringLiteral("message"), caption, text, icon});
    // Runs with the box already in shown but before its answer is taken, so the callback can still
    // add one. exchange() empties m_whileOpen first, so a box with the same caption opened from
    // within doesn't start it again.
    if (m_whileOpen && caption == m_openCaption)
        std::exchange(m_whileOpen, {})();
    // A box with only an Ok button leaves the queue alone, so tests must not script an answer for
    // it.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // An entry that can't be converted to Answer is used up all the same, and defaultAnswer is
    // returned.
    const auto answer = takeAnswer();
    if (answer && answer->canConvert<Answer>())
        return answer->value<Answer>();
    return defaultAnswer;
}

std::optional<QString> ScriptedPrompter::inputText(const QString& caption, const QString& label,
                                                   const QString&, bool) {
    shown.append({QStringLiteral("input"), caption, label});
    return takeText();
}

std::optional<int> ScriptedPrompter::pickItem(const QString& caption, const QString& label,
                                              const QStringList&, int) {
    shown.append({QStringLiteral("pick"), caption, label});
    const auto answer = takeAnswer();
    if (!answer || !answer->isValid())
        return std::nullopt;
    // The scripted value is the item's index; a text that is no number would give 0, the first
    // item.
    return answer->toInt();
}

std::optional<QString> ScriptedPrompter::pickFolder(const QString& caption, const QString& start) {
    shown.append({QStringLiteral("folder"), caption, start});
    return takeText();
}

std::optional<QString> ScriptedPrompter::pickOpenFile(const QString& caption, const QString& start,
                                                      const QString&) {
    shown.append({QStringLiteral("open"), caption, start});
    return takeText();
}

std::optional<QString> ScriptedPrompter::pickSaveFile(const QString& caption, const QString& start,
                                                      const QString&, QString* selectedFilter) {
    shown.append({QStringLiteral("save"), caption, start});
    // Good for one save dialog only: it is cleared here even when the caller passes no
    // selectedFilter.
    const QString picked = std::exchange(filterToPick, QString());
    if (selectedFilter) {
        // Keeps the filter the caller had set, before the scripted one replaces it.
        preselectedFilter = *selectedFilter;
        if (!picked.isEmpty())
            *selectedFilter = picked;
    }
    return takeText();
}

void ScriptedPrompter::showException(const QString& text) {
    // Takes nothing from the queue; exceptions() later finds the entry by its kind.
    shown.append({QStringLiteral("exception"), QString(), text});
}

} // namespace qvn::test
