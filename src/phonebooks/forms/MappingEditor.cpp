/*
 * Edits two text fields of the current row as lists, one line per entry. When the row changes,
 * both lists are rebuilt from its record; each edit changes a list first and then writes both
 * lists back as text through ConnectionRows, which marks the row as edited. Nothing is saved here:
 * the row's owner posts or cancels.
 */
#include "phonebooks/forms/MappingEditor.h"

#include "base/Prompter.h"
#include "phonebooks/FieldMapping.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "widgets/Controls.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QSqlRecord>

namespace qvn {

namespace {
QListWidget* list(QWidget* parent, const char* name, const QStringList& items = {}) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->addItems(items);
    return l;
}
} // namespace

MappingEditor::MappingEditor(ConnectionRows& rows, const QStringList& attributes,
                             const QStringList& fields, const QString& caption, const QString& help,
                             QWidget* parent)
    : QWidget(parent)
    , m_rows(rows) {
    setObjectName(QStringLiteral("TSAttribute"));
    ListBoxAttributes = list(this, "ListBoxAttributes", attributes);
    ListBoxDbFields = list(this, "ListBoxDbFields", fields);
    QGroupBox* mapping = controls::group(this, "GBZuweisung", caption);
    ListBoxSource = list(mapping, "ListBoxSource");
    ListBoxDestination = list(mapping, "ListBoxDestination");
    auto* mappingLayout = new QHBoxLayout(mapping);
    mappingLayout->addWidget(ListBoxSource);
    mappingLayout->addWidget(ListBoxDestination);
    // Lets copySelected() take several entries at once; the mapping lists keep single selection,
    // which suits removeEntry().
    for (QListWidget* l : {ListBoxAttributes, ListBoxDbFields})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* newEntry = new QAction(QStringLiteral("Neuer Eintrag"), ListBoxSource);
    connect(newEntry, &QAction::triggered, this, &MappingEditor::addEntry);
    ListBoxSource->addAction(newEntry);
    for (QListWidget* target : {ListBoxSource, ListBoxDestination}) {
        auto* remove = new QAction(QStringLiteral("Eintrag löschen"), target);
        connect(remove, &QAction::triggered, this, [this, target] { removeEntry(target); });
        target->addAction(remove);
        // Shows the list's own actions as its context menu, so ListBoxSource offers both actions
        // and ListBoxDestination just the removal.
        target->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    for (QListWidget* palette : {ListBoxAttributes, ListBoxDbFields})
        connect(palette, &QListWidget::itemDoubleClicked, this,
                [this, palette](QListWidgetItem* item) { append(palette, item->text()); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(ListBoxAttributes, 0, 0);
    layout->addWidget(mapping, 0, 1);
    layout->addWidget(ListBoxDbFields, 0, 2);
    QLabel* text = controls::label(this, help);
    text->setWordWrap(true);
    layout->addWidget(text, 1, 0, 1, 3);
    layout->setColumnStretch(1, 2);
    // The constructor does not load anything itself, so the mapping lists stay empty until the
    // first rowChanged.
    connect(&rows, &ConnectionRows::rowChanged, this, &MappingEditor::reload);
}

void MappingEditor::reload() {
    // The record includes values set with setField() but not yet posted, so a reload keeps pending
    // edits of the same row.
    const QSqlRecord r = m_rows.record();
    ListBoxSource->clear();
    ListBoxDestination->clear();
    // Filling the lists does not pass through writeBack(), so showing a row does not mark it as
    // edited.
    ListBoxSource->addItems(FieldMapping::lines(r.value(QStringLiteral("Attributes")).toString()));
    ListBoxDestination->addItems(
        FieldMapping::lines(r.value(QStringLiteral("AssignedFields")).toString()));
}

void MappingEditor::writeBack() {
    const auto joined = [](QListWidget* l) {
        QStringList lines;
        for (int i = 0; i < l->count(); ++i)
            lines << l->item(i)->text();
        // Entries "cn" and "mail" become "cn\r\nmail"; an empty list becomes an empty string.
        return lines.join(QStringLiteral("\r\n"));
    };
    // setField() ignores the call when there is no current row.
    m_rows.setField(QStringLiteral("Attributes"), joined(ListBoxSource));
    m_rows.setField(QStringLiteral("AssignedFields"), joined(ListBoxDestination));
}

// Entries from ListBoxAttributes go to the source list, others to the destination. Duplicates are
// not checked: two double clicks add two lines.
void MappingEditor::append(QListWidget* palette, const QString& text) {
    (palette == ListBoxAttributes ? ListBoxSource : ListBoxDestination)->addItem(text);
    writeBack();
}

void MappingEditor::copySelected(QListWidget* palette) {
    for (int i = 0; i < palette->count(); ++i)
        if (palette->item(i)->isSelected())
            (palette == ListBoxAttributes ? ListBoxSource : ListBoxDestination)
                ->addItem(palette->item(i)->text());
    // Once after the loop, so the row is written a single time however many entries were copied.
    writeBack();
}

void MappingEditor::addEntry() {
    const std::optional<QString> name =
        prompter().inputText(QStringLiteral("Neuer Eintrag"), QStringLiteral("Attribut:"), {});
    // A dismissed prompt and a name of blanks alone both leave the list and the row untouched.
    if (!name || name->trimmed().isEmpty())
        return;
    ListBoxSource->addItem(name->trimmed());
    writeBack();
}

void MappingEditor::removeEntry(QListWidget* list) {
    // Deleting an item also takes it out of its list widget. Without a current item this deletes a
    // null pointer, which does nothing. The other list keeps its lines.
    delete list->currentItem();
    writeBack();
}

} // namespace qvn
