#pragma once

#include <QWidget>

class QListWidget;

namespace qvn {

class ConnectionRows;

// The "Attribute" page of a phonebook settings form: the palettes `ListBoxAttributes` and
// `ListBoxDbFields`, the mapping lists `ListBoxSource` and `ListBoxDestination`. A double
// click on a palette entry appends it, "Neuer Eintrag" adds a free name, "Eintrag löschen"
// removes the selected line; every change is written into the row's `Attributes` and
// `AssignedFields`, and moving to another row reloads both lists.
class MappingEditor : public QWidget {
    Q_OBJECT
public:
    MappingEditor(ConnectionRows& rows, const QStringList& attributes, const QStringList& fields,
                  const QString& caption, const QString& help, QWidget* parent = nullptr);

    QListWidget* ListBoxAttributes;
    QListWidget* ListBoxSource;
    QListWidget* ListBoxDestination;
    QListWidget* ListBoxDbFields;

    // Appends the selected palette entries in palette order (the copy buttons).
    void copySelected(QListWidget* palette);

private:
    void reload();
    void writeBack();
    void addEntry();
    void removeEntry(QListWidget* list);
    void append(QListWidget* palette, const QString& text);

    ConnectionRows& m_rows;
};

} // namespace qvn
