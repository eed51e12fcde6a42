/*
 * Builds one radio button per item and uses the item's position as its button id, so the button
 * group itself holds the chosen index. No separate copy is kept that could get out of step.
 */
#include "widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qvn {

TRadioGroup::TRadioGroup(const QString& name, const QString& caption, const QStringList& items,
                         QWidget* parent)
    : QGroupBox(caption, parent)
    , buttons(new QButtonGroup(this)) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), this);
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    // A change of choice toggles two buttons, the old one off and the new one on. Only the second
    // is passed on, so clearing the choice emits nothing.
    connect(buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT itemIndexChanged(id);
    });
}

int TRadioGroup::itemIndex() const {
    return buttons->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    if (QAbstractButton* button = buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // None chosen: an exclusive group cannot uncheck its last button directly.
    buttons->setExclusive(false);
    if (QAbstractButton* checked = buttons->checkedButton())
        checked->setChecked(false);
    buttons->setExclusive(true);
}

} // namespace qvn
