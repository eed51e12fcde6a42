/*
 * Creates a tool button with object name, text and tooltip; the parent widget owns and deletes it.
 */
#include "phonebooks/forms/ToolButton.h"

#include <QToolButton>

namespace qvn {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace qvn
