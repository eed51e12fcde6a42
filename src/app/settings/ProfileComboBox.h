#pragma once

#include <QComboBox>

namespace qvn {

// A combo box that says when its list is about to drop down, so the list can be read afresh.
class ProfileComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;

Q_SIGNALS:
    void aboutToDropDown();
};

} // namespace qvn
