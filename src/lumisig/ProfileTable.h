#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace lumisig {

// The profile table "Lumisig" of the caller's program-data database, reached through the name
// of its Qt SQL connection in this process. The rows are read once on open and after each
// post; the cursor names the row the editor shows. Field values are kept by field name.
class ProfileTable {
public:
    static constexpr int FieldsPerStep = 7;
    // The field names of step n: "S<n>_Color", "_On", "_Off", "_Repeats", "_Rington",
    // "_Volumne", "_NextStep".
    static QStringList stepFields(int n);
    static QStringList fieldNames();

    // Opens the table when the connection is open and holds it; false otherwise.
    bool open(const QString& connectionName);
    void close();
    bool isOpen() const { return m_open; }

    int rowCount() const { return int(m_rows.size()); }
    int cursor() const { return m_cursor; }
    // Moves to a row (posting a pending edit first); false when there is none.
    bool moveTo(int row);
    // The first row whose profile is `name`; false when there is none.
    bool locate(const QString& name);
    QVariant value(const QString& field) const;

    // Editing the current row: the first change starts the edit.
    void setValue(const QString& field, const QVariant& value);
    bool editing() const { return m_editing; }
    void post();
    void cancel();
    // A new row with the default values after the last one; it is stored on post.
    void append();
    void remove();
    void refresh();

private:
    void read();
    QVariantMap defaults() const;

    QString m_connection;
    bool m_open = false;
    QList<QVariantMap> m_rows;
    int m_cursor = -1;
    bool m_editing = false;
    bool m_inserting = false;
    QVariantMap m_edit;
};

} // namespace lumisig
