#pragma once

#include "app/hotkeys/SelectionReader.h"

#include <QStringList>

namespace qvn {

// The Wayland way to the user's selection, through the compositor's selection protocols as
// wl-clipboard's `wl-paste` speaks them: the primary selection (the text the user has
// selected) where the compositor has one and it holds text, else the clipboard. Each read is
// bounded in time and size, so a program that offers a selection and never sends it cannot
// hold the caller.
class WaylandSelectionReader : public SelectionReader {
public:
    QString selectedText() override;
    // After selectedText() gave nothing: why not, when it was not simply an empty selection.
    QString problem() const { return m_problem; }

    static constexpr int ReadDeadlineMs = 3000;
    static constexpr qint64 MaxBytes = 64 * 1024;

private:
    // One run of wl-paste; the text it printed, empty when it offered none.
    QString paste(const QStringList& arguments);

    QString m_problem;
};

} // namespace qvn
