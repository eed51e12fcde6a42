#pragma once

#include "base/Prompter.h"

#include <QStringList>

namespace qvn {

// The prompter of the running program: real Qt dialogs, modal, over the window the user works
// in (dialogOwnerWindow). A message (OK only) or error whose caption and text equal those of a
// box still open is not shown again: each box runs a nested event loop, and repeats (second
// starts, key presses) would otherwise stack boxes without end.
class QtPrompter : public Prompter {
public:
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
    Answer ask(const QString& caption, const QString& text, Buttons buttons, Icon icon);
    // Runs `show` unless a box with this caption and text is open.
    template <class Show> void showOnce(const QString& caption, const QString& text, Show&& show);

    QStringList m_openBoxes;
};

} // namespace qvn
