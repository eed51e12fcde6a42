#pragma once

#include <QVariantMap>
#include <QWidget>

class QLabel;
class QMenu;
class QTreeView;

namespace qvn {

class DbConnection;
class GroupedRowsModel;

// The "Telefonbuch" page: the hits of the last phonebook search (Memory.Phonebook), grouped by
// source in the order the search found them, with the commands that dial a hit, edit it
// before dialing or copy it into the contacts.
class PhonebookPage : public QWidget {
    Q_OBJECT
public:
    explicit PhonebookPage(QWidget* parent = nullptr);

    // Shows the table as the search left it, the groups open and the first row focused.
    void showResults(DbConnection& db);
    // The line below the hits: that the outside phonebooks are still being searched, or what
    // was left out of their hits; hidden when empty.
    void showSearchState(const QString& text);
    GroupedRowsModel* model() const { return m_results; }
    // The focused cell's value, and the focused row's fields (empty without a row).
    QString focusedValue() const;
    QVariantMap focusedRow() const;

    QTreeView* cxGridPhonebookResultDBTableView1;
    QLabel* LabSuchstatus;
    QMenu* PopupPhonebook;

Q_SIGNALS:
    void dialRequested(const QString& text);
    void editBeforeCallRequested(const QString& text);
    void copyToContactsRequested(const QVariantMap& values);

private:
    void doubleClicked(const QModelIndex& index);
    void focusFirstRow();

    GroupedRowsModel* m_results;
};

} // namespace qvn
