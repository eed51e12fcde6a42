#pragma once

#include <QWidget>

class QAbstractItemDelegate;
class QSqlTableModel;
class QTableView;
class QToolButton;

namespace qvn {

class ConnectionSecrets;
class DbConnection;

// A connection table as the settings window's phonebook page lists it: "Aktiv" as a check box,
// "ID" read-only, "Name" (ConnectionName), and "Typ" where the table has one; a navigator to
// insert, append and delete rows. `properties` opens the settings form of the kind.
class ConnectionGrid : public QWidget {
    Q_OBJECT
public:
    ConnectionGrid(DbConnection& programData, const QString& table, bool booleanActive,
                   QWidget* parent = nullptr);

    // The rows while the grid is open, nullptr while it is closed.
    QSqlTableModel* model() const { return m_model; }
    QTableView* Grid;
    QToolButton* NavInsert;
    QToolButton* NavAppend;
    QToolButton* NavDelete;

    // Asked before a row is deleted; false keeps it. Default: "Datensatz löschen?".
    std::function<bool(int row)> confirmDelete;
    // Runs after a row was deleted.
    std::function<void()> afterDelete;
    // The name column can be edited only while a new row is inserted (address-book profiles).
    void setNameEditableOnlyWhenNew(bool on) { m_nameOnlyNew = on; }
    // A field edited by picking one of `choices`: each keeps its table value and its shown text.
    struct Choice {
        QString stored;
        QString shown;
    };
    void setChoices(const QString& field, const QList<Choice>& choices);
    // Where the passwords of the rows are kept: a deleted row's go with it.
    void setSecrets(ConnectionSecrets* secrets) { m_secrets = secrets; }

    void open();
    void close();

Q_SIGNALS:
    void propertiesRequested();

private:
    void insertRow(int at);
    void deleteRow();

    DbConnection& m_db;
    QString m_table;
    bool m_booleanActive;
    ConnectionSecrets* m_secrets = nullptr;
    QSqlTableModel* m_model = nullptr;
    QList<QPair<QString, QAbstractItemDelegate*>> m_choiceDelegates;
    bool m_nameOnlyNew = false;
    int m_newRow = -1;
};

} // namespace qvn
