/*
 * Maps a property name and the control's actual class to the matching getter or setter. A name and
 * class that do not fit together fall through the branches to one shared exception. For combo
 * boxes, an index beyond the current list is parked as a dynamic property on the widget, and
 * reading prefers that parked value to the live index.
 */
#include "widgets/ControlProperty.h"

#include "base/Error.h"
#include "widgets/RadioGroup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qvn {

namespace {
// Marked as never returning, so readControlProperty() can end on this call without a result.
[[noreturn]] void unsupported(const QWidget* control, const QString& property) {
    throw Error(QStringLiteral("Eigenschaft %1 von %2 kann nicht gespeichert werden")
                    .arg(property, control->objectName()));
}
} // namespace

QVariant readControlProperty(const QWidget* control, const QString& property) {
    if (property == QLatin1String("Checked")) {
        if (auto* button = qobject_cast<const QAbstractButton*>(control))
            return button->isChecked();
    } else if (property == QLatin1String("ItemIndex")) {
        if (auto* combo = qobject_cast<const QComboBox*>(control)) {
            // Reading before the list is filled keeps the restored choice: with 3 parked and an
            // empty list the result is 3, not -1.
            const QVariant pending = combo->property(PendingItemIndex);
            return pending.isValid() ? pending.toInt() : combo->currentIndex();
        }
        if (auto* group = qobject_cast<const TRadioGroup*>(control))
            return group->itemIndex();
    } else if (property == QLatin1String("Text")) {
        if (auto* edit = qobject_cast<const QLineEdit*>(control))
            return edit->text();
        if (auto* combo = qobject_cast<const QComboBox*>(control))
            return combo->currentText();
    } else if (property == QLatin1String("Lines")) {
        // An empty memo gives a list with one empty string, which joins back to empty text when
        // written.
        if (auto* memo = qobject_cast<const QPlainTextEdit*>(control))
            return memo->toPlainText().split(QLatin1Char('\n'));
    }
    unsupported(control, property);
}

void writeControlProperty(QWidget* control, const QString& property, const QVariant& value) {
    if (property == QLatin1String("Checked")) {
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            return button->setChecked(value.toBool());
    } else if (property == QLatin1String("ItemIndex")) {
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            const int index = value.toInt();
            // With two entries, index 1 is selected at once and 2 is parked. -1 is below every
            // count, so it goes straight through and clears the selection.
            if (index >= combo->count())
                combo->setProperty(PendingItemIndex, index);
            else
                combo->setCurrentIndex(index);
            return;
        }
        if (auto* group = qobject_cast<TRadioGroup*>(control))
            return group->setItemIndex(value.toInt());
    } else if (property == QLatin1String("Text")) {
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->setText(value.toString());
        // A combo box that is not editable only selects an entry with this text; without a match
        // its selection stays.
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->setCurrentText(value.toString());
    } else if (property == QLatin1String("Lines")) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            return memo->setPlainText(value.toStringList().join(QLatin1Char('\n')));
    }
    unsupported(control, property);
}

} // namespace qvn
