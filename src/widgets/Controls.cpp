/*
 * Creates form widgets with their object name, text and starting state in one call. A widget given
 * a parent is owned by it under Qt's rules, so callers need not delete the returned pointer. The
 * password and digit fields start from the plain edit and add their own restriction.
 */
#include "widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace qvn::controls {

QLineEdit* edit(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    QLineEdit* e = edit(parent, name);
    // Only the display is hidden; text() still returns the password as typed.
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QLineEdit* digitEdit(QWidget* parent, const char* name, const QString& text) {
    QLineEdit* e = edit(parent, name, text);
    // The validator matches the whole text, and the star lets the field be empty. It restricts
    // typing, not text set by code.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    e->setValidator(new QRegularExpressionValidator(digits, e));
    return e;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, bool checked) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items,
                 const QString& placeholder) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setPlaceholderText(placeholder);
    // Adding entries to an empty box selects the first one, so the selection is cleared afterwards
    // to let the placeholder show.
    c->setCurrentIndex(-1);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* label(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QGroupBox* group(QWidget* parent, const char* name, const QString& caption) {
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// Created without a parent, so the caller owns the page until it is placed in another widget.
QWidget* page(const char* name) {
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

} // namespace qvn::controls
