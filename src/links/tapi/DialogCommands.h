#pragma once

#include "base/Prompter.h"
#include "telephony/line/LineTypes.h"

#include <QWidget>

class QAction;
class QPushButton;

namespace qvn {

// The buttons of the transfer and conference dialogs: no auto-default, optionally enabled.
QPushButton* commandButton(QWidget* parent, const char* name, const QString& text, bool enabled);
// An action behind `button`: the button runs it and follows its enabling.
QAction* bindAction(QPushButton* button, const char* name);

// Runs a line command of a dialog: a refusal shows its message and closes the dialog, any
// other error goes to the standard exception display.
template <class F> void runRefusable(QWidget& dialog, F&& command) {
    try {
        command();
    } catch (const EhbTapiError& refusal) {
        error(refusal.message());
        dialog.close();
    } catch (const std::exception& e) {
        showException(e);
    }
}

} // namespace qvn
