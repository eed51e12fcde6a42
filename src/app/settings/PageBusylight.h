#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace qvn {

// Settings page "Busylight": the signal light switch and the profile per line state.
class PageBusylight : public QWidget {
    Q_OBJECT
public:
    explicit PageBusylight(QWidget* parent = nullptr);

    QCheckBox* CBBusylight;
    QComboBox* CBBLProfilCall;
    QComboBox* CBBLProfilConnect;
    QComboBox* CBBLProfilBegin;
};

} // namespace qvn
