#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace qvn {

class ProfileComboBox;

// Settings page "Busylight": the signal light switch and the profile per line state.
class PageBusylight : public QWidget {
    Q_OBJECT
public:
    explicit PageBusylight(QWidget* parent = nullptr);

    QCheckBox* CBBusylight;
    ProfileComboBox* CBBLProfilCall;
    ProfileComboBox* CBBLProfilConnect;
    ProfileComboBox* CBBLProfilBegin;
    // Plays the incoming-call profile on the light.
    QPushButton* ButBusylightAnruf;
};

} // namespace qvn
