#include "widgets/QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace qvn {

namespace {
QWidget* dialogParent() {
    return QApplication::activeWindow();
}

QMessageBox::Icon iconFor(const QString& caption) {
    if (caption == caption::Error)
        return QMessageBox::Critical;
    if (caption == caption::Warning)
        return QMessageBox::Warning;
    if (caption == caption::Question)
        return QMessageBox::Question;
    return QMessageBox::Information;
}

QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::Ok:
        break;
    }
    return QMessageBox::Ok;
}
} // namespace

template <class Show>
void QtPrompter::showOnce(const QString& caption, const QString& text, Show&& show) {
    const QString key = caption + QLatin1Char('\n') + text;
    if (m_openBoxes.contains(key))
        return;
    m_openBoxes.append(key);
    const auto closed = qScopeGuard([this, &key] { m_openBoxes.removeOne(key); });
    show();
}

Answer QtPrompter::message(const QString& caption, const QString& text, Buttons buttons) {
    if (buttons == Buttons::Ok) {
        // A repeat of an open box is answered as that one will be.
        showOnce(caption, text, [&] { ask(caption, text, buttons); });
        return Answer::Ok;
    }
    return ask(caption, text, buttons);
}

Answer QtPrompter::ask(const QString& caption, const QString& text, Buttons buttons) {
    QMessageBox box(iconFor(caption), caption, text, standardButtons(buttons), dialogParent());
    const auto relabel = [&box](QMessageBox::StandardButton which, const QString& text) {
        if (QAbstractButton* button = box.button(which))
            button->setText(text);
    };
    relabel(QMessageBox::Yes, QStringLiteral("&Ja"));
    relabel(QMessageBox::No, QStringLiteral("&Nein"));
    relabel(QMessageBox::Cancel, QStringLiteral("Abbrechen"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return buttons == Buttons::Ok         ? Answer::Ok
               : buttons == Buttons::OkCancel ? Answer::Cancel
                                              : Answer::No;
    }
}

std::optional<QString> QtPrompter::inputText(const QString& caption, const QString& label,
                                             const QString& initial, bool password) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(dialogParent(), caption, label,
                              password ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<int> QtPrompter::pickItem(const QString& caption, const QString& label,
                                        const QStringList& items, int current) {
    bool ok = false;
    const QString item =
        QInputDialog::getItem(dialogParent(), caption, label, items, current, false, &ok);
    if (!ok)
        return std::nullopt;
    return items.indexOf(item);
}

std::optional<QString> QtPrompter::pickFolder(const QString& caption, const QString& startDir) {
    const QString dir = QFileDialog::getExistingDirectory(dialogParent(), caption, startDir);
    if (dir.isEmpty())
        return std::nullopt;
    return dir;
}

std::optional<QString> QtPrompter::pickOpenFile(const QString& caption, const QString& startDir,
                                                const QString& filter) {
    const QString file = QFileDialog::getOpenFileName(dialogParent(), caption, startDir, filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

std::optional<QString> QtPrompter::pickSaveFile(const QString& caption, const QString& startDir,
                                                const QString& filter) {
    const QString file = QFileDialog::getSaveFileName(dialogParent(), caption, startDir, filter);
    if (file.isEmpty())
        return std::nullopt;
    return file;
}

void QtPrompter::showException(const QString& text) {
    const QString title = QApplication::applicationDisplayName();
    showOnce(title, text, [&] { QMessageBox::critical(dialogParent(), title, text); });
}

} // namespace qvn
