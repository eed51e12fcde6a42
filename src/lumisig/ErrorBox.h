#pragma once

#include <QString>
#include <exception>

namespace lumisig {

// Shows an error of the library in a box "Fehler" that does not wait for the user: the
// library runs inside the caller's event handlers, which must go on.
void showError(const QString& text);
// The same for a step the user cannot take now: a box "Warnung" with the warning icon.
void showWarning(const QString& text);

// Runs one step; an exception is shown and ends the step. False after an exception.
template <class Step> bool guardedStep(Step&& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unbekannter Fehler in Lumisig."));
    }
    return false;
}

} // namespace lumisig
