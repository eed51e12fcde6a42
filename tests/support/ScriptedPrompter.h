#pragma once

#include "base/Prompter.h"

#include <QList>
#include <QVariant>
#include <functional>

namespace qvn::test {

// A prompter for tests: records every box that would have been shown and answers from a
// queue of scripted answers. It never blocks. Without a scripted answer a question is
// answered with `defaultAnswer` and a picker or input box is cancelled.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString kind; // "message", "input", "pick", "folder", "open", "save", "exception"
        QString caption;
        QString text;
        Icon icon = Icon::ByCaption; // as the box named it
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    // Queues the answer to the next prompt: an Answer for message boxes, a QString for input
    // boxes and pickers of files and folders, an int for item pickers; an invalid QVariant
    // cancels.
    void answerNext(const QVariant& answer) { answers.append(answer); }

    QList<Shown> shown;
    Answer defaultAnswer = Answer::No;
    // The save dialog's filters: the one it last showed first, and the one the user picks in
    // the next one (empty: the shown one stays).
    QString preselectedFilter;
    QString filterToPick;
    // Runs once, while the next message box with this caption is "open": the user leaves it
    // open and the program goes on meanwhile, as a modal box's own event loop lets it.
    void whileNextOpen(const QString& caption, std::function<void()> step) {
        m_openCaption = caption;
        m_whileOpen = std::move(step);
    }

    // Texts of everything shown, in order, for compact assertions.
    QStringList texts() const;
    QStringList exceptions() const;
    void clear() { shown.clear(); }

    Answer message(const QString& caption, const QString& text, Buttons buttons,
                   Icon icon) override;
    std::optional<QString> inputText(const QString& caption, const QString& label,
                                     const QString& initial, bool password) override;
    std::optional<int> pickItem(const QString& caption, const QString& label,
                                const QStringList& items, int current) override;
    std::optional<QString> pickFolder(const QString& caption, const QString& startDir) override;
    std::optional<QString> pickOpenFile(const QString& caption, const QString& startDir,
                                        const QString& filter) override;
    std::optional<QString> pickSaveFile(const QString& caption, const QString& startDir,
                                        const QString& filter,
                                        QString* selectedFilter = nullptr) override;
    void showException(const QString& text) override;

private:
    QString m_openCaption;
    std::function<void()> m_whileOpen;
    std::optional<QVariant> takeAnswer();
    std::optional<QString> takeText();

    QList<QVariant> answers;
    Prompter* previous = nullptr;
};

} // namespace qvn::test

Q_DECLARE_METATYPE(qvn::Answer)
