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
    struct Result {
        QString text;
        QString problem; // why there is no text, when not simply an empty selection
    };
    // One read, on any thread.
    static Result read();

    QString selectedText() override;
    std::function<QString()> backgroundRead() const override;

    static constexpr int ReadDeadlineMs = 3000;
    static constexpr qint64 MaxBytes = 64 * 1024;
};

} // namespace qvn
