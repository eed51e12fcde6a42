/*
 * Puts questions, inputs and file choices to the user in modal Qt dialogs and returns an Answer or
 * an optional value, which is empty when the dialog was dismissed. Each dialog lives on the stack,
 * belongs to dialogOwnerWindow() and is run by runOverOwner(). Its exec() spins a nested event
 * loop, so other code of the program, further calls to this object included, can run before it
 * returns. m_openBoxes carries the knowledge of open boxes across such nested calls.
 */
#include "widgets/QtPrompter.h"

#include "widgets/DialogPlacement.h"
#include "widgets/FileNameIcons.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>

namespace qvn {

namespace {
// Every box is a window of the one the user works in and shows above it, also when that window
// stays on top and is not active.
int runOverOwner(QDialog& dialog) {
    // Has to come before exec(), which shows the dialog: changing the flags of a visible window
    // would hide it.
    keepAboveStayOnTop(&dialog);
    return dialog.exec();
}

// Qt's own dialog with icons by file name: a desktop's native dialog, and Qt's default icons,
// read the files listed, which drops SQLite's locks when the journal's folder is listed.
std::optional<QString> chosenFile(QFileDialog& dialog) {
    // The dialog does not take ownership of its icon provider, so the provider must outlive it;
    // one static instance serves all file dialogs.
    static FileNameIcons icons;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    if (runOverOwner(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// An explicit icon decides alone. Only ByCaption goes on to compare the caption, and a caption
// that equals none of the three gets the information icon.
QMessageBox::Icon iconFor(const QString& caption, Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::ByCaption:
        break;
    }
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
    // The line break keeps the two parts apart: "A" with "BC" and "AB" with "C" give different
    // keys.
    const QString key = caption + QLatin1Char('\n') + text;
    if (m_openBoxes.contains(key))
        return;
    m_openBoxes.append(key);
    // Removes the key on every way out, an exception included; a key left behind would suppress
    // this box from then on. The guard is declared after `key` and so is destroyed before it,
    // which keeps the captured reference valid.
    const auto closed = qScopeGuard([this, &key] { m_openBoxes.removeOne(key); });
    show();
}

Answer QtPrompter::message(const QString& caption, const QString& text, Buttons buttons,
                           Icon icon) {
    // Only a box with a single OK may be left out, since its answer is known beforehand; a
    // question is shown even if the same one is open.
    if (buttons == Buttons::Ok) {
        // A repeat of an open box is answered as that one will be.
        showOnce(caption, text, [&] { ask(caption, text, buttons, icon); });
        return Answer::Ok;
    }
    return ask(caption, text, buttons, icon);
}

Answer QtPrompter::ask(const QString& caption, const QString& text, Buttons buttons, Icon icon) {
    QMessageBox box(iconFor(caption, icon), caption, text, standardButtons(buttons),
                    dialogOwnerWindow());
    const auto relabel = [&box](QMessageBox::StandardButton which, const QString& text) {
        // button() gives null for a button the box does not have, so all three labels can be tried
        // on any box.
        if (QAbstractButton* button = box.button(which))
            button->setText(text);
    };
    relabel(QMessageBox::Yes, QStringLiteral("&Ja"));
    relabel(QMessageBox::No, QStringLiteral("&Nein"));
    relabel(QMessageBox::Cancel, QStringLiteral("Abbrechen"));
    switch (runOverOwner(box)) {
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
    QInputDialog dialog(dialogOwnerWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    if (runOverOwner(dialog) != QDialog::Accepted)
        return std::nullopt;
    // An empty text that was accepted comes back as an empty string, which callers can tell from a
    // cancelled dialog.
    return dialog.textValue();
}

std::optional<int> QtPrompter::pickItem(const QString& caption, const QString& label,
                                        const QStringList& items, int current) {
    QInputDialog dialog(dialogOwnerWindow());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    // The dialog selects an entry by its text, not by its index. An index out of range, such as
    // -1, is ignored.
    if (current >= 0 && current < items.size())
        dialog.setTextValue(items.at(current));
    if (runOverOwner(dialog) != QDialog::Accepted)
        return std::nullopt;
    // The dialog reports the chosen text, so the index is looked up again. Equal items share the
    // index of the first: with "A", "B", "A", choosing the last gives 0.
    return items.indexOf(dialog.textValue());
}

std::optional<QString> QtPrompter::pickFolder(const QString& caption, const QString& startDir) {
    QFileDialog dialog(dialogOwnerWindow(), caption, startDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosenFile(dialog);
}

std::optional<QString> QtPrompter::pickOpenFile(const QString& caption, const QString& startDir,
                                                const QString& filter) {
    QFileDialog dialog(dialogOwnerWindow(), caption, startDir, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenFile(dialog);
}

// `selectedFilter` works in both directions and may be null: a non-empty value is preselected, and
// the filter in use is written back once a file is chosen. After a cancel it keeps its value.
std::optional<QString> QtPrompter::pickSaveFile(const QString& caption, const QString& startDir,
                                                const QString& filter, QString* selectedFilter) {
    QFileDialog dialog(dialogOwnerWindow(), caption, startDir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    auto chosen = chosenFile(dialog);
    if (chosen && selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return chosen;
}

// Shares the list of open boxes with message(), so an open OK message with the program's name as
// caption and the same text also holds this one back. The box is built here rather than in ask(),
// with the critical icon whatever the title is.
void QtPrompter::showException(const QString& text) {
    const QString title = QApplication::applicationDisplayName();
    showOnce(title, text, [&] {
        QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, dialogOwnerWindow());
        runOverOwner(box);
    });
}

} // namespace qvn
