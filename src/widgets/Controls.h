#pragma once

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qvn::controls {

// Small makers for named settings controls: every control carries its design name as objectName.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text = QString());
QLineEdit* passwordEdit(QWidget* parent, const char* name);
// An edit that accepts digits only.
QLineEdit* digitEdit(QWidget* parent, const char* name, const QString& text);
QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool checked = false);
// A combo box with no item chosen that shows `placeholder` until one is.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items,
                 const QString& placeholder = QString());
QPushButton* button(QWidget* parent, const char* name, const QString& caption);
QLabel* label(QWidget* parent, const QString& text);
QGroupBox* group(QWidget* parent, const char* name, const QString& caption);
// A page of a page control, named and with a form layout for label/control rows.
QWidget* page(const char* name);

} // namespace qvn::controls
