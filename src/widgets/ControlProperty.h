#pragma once

#include <QVariant>

class QWidget;

namespace qvn {

// Reads and writes the stored properties of settings controls by their design names:
// "Checked" (check boxes), "ItemIndex" (combo boxes, radio groups), "Text" (edits, combo boxes)
// and "Lines" (memos).
QVariant readControlProperty(const QWidget* control, const QString& property);
void writeControlProperty(QWidget* control, const QString& property, const QVariant& value);

// An ItemIndex restored into a combo box whose list is filled later (for example the list of
// lines) is kept here until the list is there.
inline constexpr char PendingItemIndex[] = "qvnPendingItemIndex";

} // namespace qvn
