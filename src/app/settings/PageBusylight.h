#pragma once

#include "app/settings/SettingsPageHooks.h"

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace qvn {

class ProfileComboBox;

// Settings page "Busylight": the signal light switch and the profile per line state.
class PageBusylight : public QWidget, public SettingsPageHooks {
    Q_OBJECT
public:
    explicit PageBusylight(QWidget* parent = nullptr);

    // "Eigenschaften": the profile editor.
    void showProperties() override { Q_EMIT propertiesRequested(); }

    QCheckBox* CBBusylight;
    ProfileComboBox* CBBLProfilCall;
    ProfileComboBox* CBBLProfilConnect;
    ProfileComboBox* CBBLProfilBegin;
    // Plays the incoming-call profile on the light.
    QPushButton* ButBusylightAnruf;

Q_SIGNALS:
    void propertiesRequested();
};

} // namespace qvn
