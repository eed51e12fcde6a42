#pragma once

#include <QCheckBox>
#include <QPointer>

namespace qvn {

// The settings of the incoming-call presentation ("Eingehende Verbindung"), initial values as
// the settings window starts with.
struct PresentationSettings {
    bool showCallMessageWindow = true; // CBShowCallMessageWindow: bring the window forward
    bool kontaktSuchen = false;        // CBKontaktSuchen: look the caller up in the contacts
    bool backToCallLog = true;         // CBBackToCallLog: call list page after the call
};

// Source of the presentation settings; read at the moment a step needs them.
class PresentationSettingsSource {
public:
    virtual ~PresentationSettingsSource() = default;
    virtual PresentationSettings presentationSettings() const = 0;
};

// Reads the three check boxes of the settings window live; a box that is gone gives its
// initial value.
class CheckBoxPresentationSettings : public PresentationSettingsSource {
public:
    CheckBoxPresentationSettings(QCheckBox* showCallMessageWindow, QCheckBox* kontaktSuchen,
                                 QCheckBox* backToCallLog);
    PresentationSettings presentationSettings() const override;

private:
    QPointer<QCheckBox> showCallMessageWindow;
    QPointer<QCheckBox> kontaktSuchen;
    QPointer<QCheckBox> backToCallLog;
};

} // namespace qvn
