// The contacts dialog's editor: showing a contact, edits, saving and closing.
#include "callwindow/contacts/TDFKontakte.h"

#include "base/Prompter.h"
#include "callwindow/grouped/GroupedRowsModel.h"
#include "data/ContactStore.h"
#include "data/TDMDbIsam.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTreeView>

namespace qvn {

namespace {
const QString Information = QStringLiteral("Information");
}

// Pairs each line edit with its record field, for connectEditor() and fillEditor() alike. The two
// combo boxes aren't in it and are handled separately in both.
QList<std::pair<QLineEdit*, QString>> TDFKontakte::fieldEdits() const {
    return {{DBEdiName, QStringLiteral("Name")},   {DBEdiVorname, QStringLiteral("Vorname")},
            {DBEdiFirma, QStringLiteral("Firma")}, {DBEdiArbeit, QStringLiteral("Arbeit")},
            {DBEdiMobil, QStringLiteral("Mobil")}, {DBEdiPrivat, QStringLiteral("Privat")}};
}

void TDFKontakte::connectEditor() {
    for (const auto& [edit, field] : fieldEdits()) {
        // Stops the user from typing more than the field holds. A size of 0 or less leaves the
        // edit at its own limit.
        if (const int size = ContactStore::textSize(field); size > 0)
            edit->setMaxLength(size);
        connect(edit, &QLineEdit::textChanged, this,
                [this, f = field](const QString& text) { fieldEdited(f, text); });
    }
    for (const auto& [box, field] :
         {std::pair{DBCBAnrede, "Anrede"}, std::pair{DBCBTitel, "Titel"}})
        connect(
            box, &QComboBox::currentTextChanged, this,
            [this, f = QString::fromLatin1(field)](const QString& text) { fieldEdited(f, text); });
}

// Compares the records value by value instead of keeping a flag: "Meier" changed to "Meiers" and
// back is no edit. Fields are matched by position, so both records need the same fields in the
// same order. Null and an empty string have the same text, hence the extra isNull() test.
bool TDFKontakte::isEditing() const {
    for (int i = 0; i < m_current.count(); ++i) {
        const QVariant now = m_current.value(i);
        const QVariant before = m_loaded.value(i);
        if (now.toString() != before.toString() || now.isNull() != before.isNull())
            return true;
    }
    return false;
}

void TDFKontakte::fieldEdited(const QString& field, const QVariant& value) {
    // Filling the edits emits textChanged as well. Without this return, an empty string from the
    // store would be turned into null below, and a contact merely shown would count as edited.
    if (m_showing)
        return;
    const QString text = value.toString();
    m_current.setValue(field, text.isEmpty() ? QVariant() : QVariant(text));
}

// Sets the state to compare with and the edited record to the same contact, so isEditing() is
// false afterwards. cancelEdit() relies on this to discard changes.
void TDFKontakte::showContact(const QSqlRecord& contact) {
    m_loaded = contact;
    fillEditor(contact);
}

// The editor shows `contact` as the contact being edited.
void TDFKontakte::fillEditor(const QSqlRecord& contact) {
    m_showing = true;
    m_current = contact;
    for (const auto& [edit, field] : fieldEdits())
        edit->setText(contact.value(field).toString());
    DBCBAnrede->setCurrentText(contact.value(QStringLiteral("Anrede")).toString());
    DBCBTitel->setCurrentText(contact.value(QStringLiteral("Titel")).toString());
    showPhoto();
    m_showing = false;
}

// Draws from `m_current`, so a photo just added or removed shows before it is saved.
void TDFKontakte::showPhoto() {
    QPixmap photo;
    const QVariant foto = m_current.value(QStringLiteral("Foto"));
    if (foto.isNull() || !photo.loadFromData(foto.toByteArray())) {
        DBImageKontakt->clear();
        return;
    }
    // With scaled contents the label stretches the photo to its whole area. Otherwise it is fitted
    // with its proportions kept: 400 x 200 in a label of 100 x 100 becomes 100 x 50.
    DBImageKontakt->setPixmap(
        DBImageKontakt->hasScaledContents()
            ? photo
            : photo.scaled(DBImageKontakt->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Saves the edited contact, then shows `showAfter` if it is above 0, else the saved one.
// selectionChanged() passes the contact the user is moving to.
bool TDFKontakte::post(int showAfter) {
    if (!isEditing())
        return true;
    const int id = m_store->save(m_current);
    // a contact without a name or a number is dropped by the save rule, without a word
    const int shown = showAfter > 0 ? showAfter : id;
    // Comes before the reload: the editor now holds an unchanged record, so a selection change
    // caused by the reload finds nothing to save a second time.
    showContact(shown > 0 ? m_store->load(shown) : m_store->blank());
    m_list->reload();
    if (shown > 0)
        locate(shown);
    return true;
}

bool TDFKontakte::postFromNavigator() {
    if (!isEditing())
        return true;
    if (m_current.value(QStringLiteral("Name")).toString().isEmpty() &&
        m_current.value(QStringLiteral("Vorname")).toString().isEmpty()) {
        prompter().message(Information,
                           QStringLiteral("Bitte noch Eintrag <Name> oder <Vorname> definieren."),
                           Buttons::Ok, Icon::Warning);
        DBEdiName->setFocus();
        return false;
    }
    return post();
}

void TDFKontakte::cancelEdit() {
    showContact(m_loaded);
}

void TDFKontakte::insertContact(const QVariantMap& values) {
    if (!post())
        return;
    QSqlRecord contact = m_store->blank();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (contact.contains(it.key()))
            contact.setValue(it.key(), it.value());
    // without a current row: the list's selection handler would load the row it still names
    // into the new contact
    cxGridKontakteDBTableView1->selectionModel()->clear();
    // the values given are the new contact's changes, to be saved or discarded
    m_loaded = m_store->blank();
    fillEditor(contact);
    DBEdiName->setFocus();
}

void TDFKontakte::selectionChanged() {
    updateOutlookEntries();
    const QModelIndex current = cxGridKontakteDBTableView1->currentIndex();
    if (!current.isValid() || m_list->isGroup(current))
        return;
    const int id = m_list->value(current, QStringLiteral("ID")).toInt();
    // The selection can land on the contact already in the editor, for instance after a reload.
    // Loading it again would throw away what was typed.
    if (id == m_current.value(QStringLiteral("ID")).toInt())
        return;
    // moving to another contact saves the one being edited
    if (isEditing())
        post(id);
    else
        showContact(m_store->load(id));
}

// A list read anew that no longer holds the contact shown (a search left it out) empties the
// editor; a new contact not yet saved stays.
void TDFKontakte::dropContactNotListed() {
    const int id = m_current.value(QStringLiteral("ID")).toInt();
    if (id <= 0 || isEditing())
        return;
    if (!m_list->findRow(QStringLiteral("ID = :Gezeigt"), {{QStringLiteral("Gezeigt"), id}})
             .isValid())
        showContact(m_store->blank());
}

// Selects the contact in the list, reading the window of its group that holds it.
bool TDFKontakte::locate(int id) {
    // False means that the store has no such contact. One that exists but isn't among the rows of
    // the list still gives true and is shown in the editor.
    const QSqlRecord contact = m_store->load(id);
    if (contact.isEmpty())
        return false;
    if (m_current.value(QStringLiteral("ID")).toInt() != id)
        showContact(contact);
    // the groups of a search still being read are read at once, to find the contact in them
    if (m_list->isReading())
        m_list->reload();
    const QModelIndex index =
        m_list->findRow(QStringLiteral("ID = :Gesucht"), {{QStringLiteral("Gesucht"), id}});
    if (!index.isValid())
        return true;
    cxGridKontakteDBTableView1->expand(index.parent());
    // Keeps listeners of the selection model from reacting to a move made by the program. The
    // Outlook entries are therefore updated by hand below.
    const QSignalBlocker quiet(cxGridKontakteDBTableView1->selectionModel());
    cxGridKontakteDBTableView1->setCurrentIndex(index);
    cxGridKontakteDBTableView1->scrollTo(index);
    updateOutlookEntries();
    return true;
}

void TDFKontakte::deleteSelected() {
    const int id = m_current.value(QStringLiteral("ID")).toInt();
    // A contact not stored yet has no ID, so there is nothing to delete and its input is just
    // dropped, without a question.
    if (id <= 0) {
        cancelEdit();
        return;
    }
    if (!confirm(QStringLiteral("Datensatz löschen?")))
        return;
    m_store->remove(id);
    showContact(m_store->blank());
    m_list->reload();
}

// accept(), reject() and the window's close button all end in done(), so the question about
// unsaved changes comes up whichever way the dialog is closed. Returning without QDialog::done()
// keeps it open, as after Cancel or a refused or failed save.
void TDFKontakte::done(int result) {
    if (isEditing()) {
        switch (prompter().message(caption::Question,
                                   QStringLiteral("Möchten Sie die Änderung(en) speichern?"),
                                   Buttons::YesNoCancel)) {
        case Answer::Yes: {
            bool saved = false;
            guarded([&] { saved = postFromNavigator(); });
            if (!saved)
                return;
            break;
        }
        case Answer::No:
            // Resets the editor as well, so the discarded changes aren't found again if the dialog
            // is reopened.
            cancelEdit();
            break;
        default:
            return;
        }
    }
    // The search text is emptied for the next opening; with signals blocked, nothing reacts to the
    // change while the dialog closes.
    EdiSuchen->blockSignals(true);
    EdiSuchen->clear();
    EdiSuchen->blockSignals(false);
    QDialog::done(result);
}

} // namespace qvn
