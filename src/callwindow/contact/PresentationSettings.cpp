/*
 * Reads the presentation settings from check boxes at each call and falls back to the initial
 * values of the struct for a box that no longer exists.
 */
#include "callwindow/contact/PresentationSettings.h"

namespace qvn {

namespace {

// The QPointer becomes null when the box is destroyed, so a closed settings window leaves no
// dangling pointer to read from.
bool checkedOr(const QPointer<QCheckBox>& box, bool initial) {
    return box ? box->isChecked() : initial;
}

} // namespace

CheckBoxPresentationSettings::CheckBoxPresentationSettings(QCheckBox* showCallMessageWindow,
                                                           QCheckBox* kontaktSuchen,
                                                           QCheckBox* backToCallLog)
    : showCallMessageWindow(showCallMessageWindow)
    , kontaktSuchen(kontaktSuchen)
    , backToCallLog(backToCallLog) {}

PresentationSettings CheckBoxPresentationSettings::presentationSettings() const {
    const PresentationSettings initial;
    return {checkedOr(showCallMessageWindow, initial.showCallMessageWindow),
            checkedOr(kontaktSuchen, initial.kontaktSuchen),
            checkedOr(backToCallLog, initial.backToCallLog)};
}

} // namespace qvn
