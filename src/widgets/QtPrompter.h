#pragma once

#include "base/Prompter.h"

namespace qvn {

// The prompter of the running program: real Qt dialogs, modal to the active window.
class QtPrompter : public Prompter {
public:
    Answer message(const QString& caption, const QString& text, Buttons buttons) override;
    std::optional<QString> inputText(const QString& caption, const QString& label,
                                     const QString& initial, bool password) override;
    std::optional<int> pickItem(const QString& caption, const QString& label,
                                const QStringList& items, int current) override;
    std::optional<QString> pickFolder(const QString& caption, const QString& startDir) override;
    std::optional<QString> pickOpenFile(const QString& caption, const QString& startDir,
                                        const QString& filter) override;
    std::optional<QString> pickSaveFile(const QString& caption, const QString& startDir,
                                        const QString& filter) override;
    void showException(const QString& text) override;
};

} // namespace qvn
