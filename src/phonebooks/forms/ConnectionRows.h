#pragma once

#include <QObject>
#include <QSqlRecord>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSqlTableModel;

namespace qvn {

class ConnectionSecrets;
class DbConnection;
class TRadioGroup;

// The connection table of a phonebook settings form with its current row, and the controls
// bound to the row's fields: moving to a row shows its values, posting writes them back.
// Password controls are filled from and saved to the credential store, never the table.
class ConnectionRows : public QObject {
    Q_OBJECT
public:
    ConnectionRows(DbConnection& programData, const QString& table, ConnectionSecrets* secrets,
                   QObject* parent = nullptr);
    ~ConnectionRows() override;

    const QString& table() const { return m_table; }
    QSqlTableModel* model() const { return m_model; }
    int current() const { return m_current; }
    int count() const;
    // The current row with the controls' pending values.
    QSqlRecord record() const;
    int currentId() const;
    bool isEditing() const { return m_editing; }
    // The current row was inserted and is not saved yet.
    bool isInserting() const { return m_insertedId != 0; }

    void bind(const QString& field, QLineEdit* edit);
    void bind(const QString& field, QPlainTextEdit* memo);
    void bind(const QString& field, QComboBox* combo);
    // "T"/"F", or 1/0 for a boolean field.
    void bind(const QString& field, QCheckBox* box, bool boolean = false);
    // The radio group's item index stands for one of `values`.
    void bind(const QString& field, TRadioGroup* group, const QStringList& values);
    void bindInteger(const QString& field, TRadioGroup* group);
    void bindPassword(const QString& field, QLineEdit* edit);

    // Writes a field of the current row directly (the mapping lists, picked folders).
    void setField(const QString& field, const QVariant& value);

    void select();
    void moveTo(int row);
    // A new row with the table's defaults, made current; cancel() removes it again.
    void insert();
    void remove();
    // Writes the controls into the row and the row into the table; passwords into the store.
    void post();
    void cancel();

Q_SIGNALS:
    // The current row changed (or was re-read): the mapping lists reload.
    void rowChanged();

private:
    struct Binding {
        QString field;
        std::function<QVariant()> read;
        std::function<void(const QVariant&)> write;
    };
    void makeModel();
    void load();
    void markEditing() { m_editing = true; }

    DbConnection& m_db;
    QString m_table;
    ConnectionSecrets* m_secrets;
    QSqlTableModel* m_model;
    QList<Binding> m_bindings;
    QList<QPair<QString, QLineEdit*>> m_passwords;
    int m_current = -1;
    bool m_editing = false;
    bool m_loading = false;
    int m_insertedId = 0;
};

} // namespace qvn
