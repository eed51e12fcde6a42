#pragma once

#include <QString>

class QToolButton;
class QWidget;

namespace qvn {

// A small named button of a form's toolbar or navigator, with its text and hint.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint);

} // namespace qvn
