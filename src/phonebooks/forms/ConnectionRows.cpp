/*
 * Connects the controls of a settings form to the current row of a connection table. Each bind()
 * call stores a pair of closures, one reading the control and one filling it; load() runs the
 * filling ones when the row changes, and post() and record() run the reading ones. Changes collect
 * in the model until post() submits them or cancel() reverts them, while an inserted row is in the
 * table at once and is remembered by its ID so that cancel() can delete it. Passwords take a
 * separate path, to the credential store if there is one and otherwise to the table. select() must
 * run before there is a current row.
 */
#include "phonebooks/forms/ConnectionRows.h"

#include "base/Error.h"
#include "data/DbConnection.h"
#include "phonebooks/ConnectionSecrets.h"
#include "phonebooks/forms/ConnectionPasswords.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlTableModel>

namespace qvn {

ConnectionRows::ConnectionRows(DbConnection& programData, const QString& table,
                               ConnectionSecrets* secrets, QObject* parent)
    : QObject(parent)
    , m_db(programData)
    , m_table(table)
    , m_secrets(secrets)
    , m_model(nullptr) {
    makeModel();
}

void ConnectionRows::makeModel() {
    // The constructor sets the pointer to null first, so this delete does nothing on the first
    // call; later calls replace a model whose database was closed.
    delete m_model;
    m_model = new QSqlTableModel(this, m_db.database());
    m_model->setTable(m_table);
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // insert() and cancel() take the last row as the newest one, so they depend on this order.
    m_model->setSort(0, Qt::AscendingOrder);
}

ConnectionRows::~ConnectionRows() = default;

int ConnectionRows::count() const {
    return m_model->rowCount();
}

// The closures keep the bare control pointer, so the control must still exist whenever a row is
// loaded or posted. textEdited fires on typing but not on setText(), so filling the control does
// not count as an edit.
void ConnectionRows::bind(const QString& field, QLineEdit* edit) {
    m_bindings.append({field, [edit] { return QVariant(edit->text()); },
                       [edit](const QVariant& v) {
                           edit->setText(v.toString());
                       }});
    connect(edit, &QLineEdit::textEdited, this, &ConnectionRows::markEditing);
}

void ConnectionRows::bind(const QString& field, QPlainTextEdit* memo) {
    m_bindings.append({field, [memo] { return QVariant(memo->toPlainText()); },
                       [memo](const QVariant& v) {
                           memo->setPlainText(v.toString());
                       }});
    // This signal also fires when load() fills the memo, so m_loading is what tells a loaded text
    // from a typed one.
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            markEditing();
    });
}

void ConnectionRows::bind(const QString& field, QComboBox* combo) {
    m_bindings.append({field, [combo] { return QVariant(combo->currentText()); },
                       [combo](const QVariant& v) {
                           combo->setCurrentText(v.toString());
                       }});
    connect(combo, &QComboBox::activated, this, &ConnectionRows::markEditing);
}

void ConnectionRows::bind(const QString& field, QCheckBox* box, bool boolean) {
    m_bindings.append({field,
                       [box, boolean] {
                           return boolean ? QVariant(box->isChecked() ? 1 : 0)
                                          : QVariant(box->isChecked() ? "T" : "F");
                       },
                       [box](const QVariant& v) {
                           const QString t = v.toString();
                           box->setChecked(t == u"T" || t == u"1" ||
                                           t.compare(u"true", Qt::CaseInsensitive) == 0);
                       }});
    connect(box, &QCheckBox::clicked, this, &ConnectionRows::markEditing);
}

// The position in `values` links button and field: with the values "A" and "B", a stored "B"
// selects index 1. An unknown value gives index -1, and reading at -1 yields an empty string.
void ConnectionRows::bind(const QString& field, TRadioGroup* group, const QStringList& values) {
    m_bindings.append({field,
                       [group, values] { return QVariant(values.value(group->itemIndex())); },
                       [group, values](const QVariant& v) {
                           group->setItemIndex(int(values.indexOf(v.toString())));
                       }});
    connect(group, &TRadioGroup::itemIndexChanged, this, [this] {
        if (!m_loading)
            markEditing();
    });
}

void ConnectionRows::bindInteger(const QString& field, TRadioGroup* group) {
    m_bindings.append({field, [group] { return QVariant(group->itemIndex()); },
                       [group](const QVariant& v) {
                           group->setItemIndex(v.toInt());
                       }});
    connect(group, &TRadioGroup::itemIndexChanged, this, [this] {
        if (!m_loading)
            markEditing();
    });
}

// Kept out of m_bindings so that record() does not pick up the typed password and post() can send
// it to the store.
void ConnectionRows::bindPassword(const QString& field, QLineEdit* edit) {
    m_passwords.append({field, edit});
    connect(edit, &QLineEdit::textEdited, this, &ConnectionRows::markEditing);
}

// Without a current row the model still supplies a record with the table's fields, so the control
// values have somewhere to go.
QSqlRecord ConnectionRows::record() const {
    QSqlRecord r = m_current >= 0 ? m_model->record(m_current) : m_model->record();
    for (const Binding& b : m_bindings)
        r.setValue(b.field, b.read());
    return r;
}

int ConnectionRows::currentId() const {
    return m_current >= 0 ? m_model->record(m_current).value(QStringLiteral("ID")).toInt() : 0;
}

// Changes the model's pending copy, not the table; post() saves it later. For a field that is also
// bound to a control, post() overwrites this value with the control's.
void ConnectionRows::setField(const QString& field, const QVariant& value) {
    if (m_current < 0)
        return;
    m_model->setData(m_model->index(m_current, m_model->fieldIndex(field)), value);
    markEditing();
}

void ConnectionRows::select() {
    // the data store has re-opened its databases since: read the one open now
    if (!m_model->database().isOpen())
        makeModel();
    if (!m_model->select())
        throw Error(QStringLiteral("Datei %1.dat konnte nicht geöffnet werden!").arg(m_table));
    // Keeps the old position where possible: position 7 with 5 rows left becomes 4, and -1 on the
    // first call becomes 0. An empty table gives -1, meaning no current row.
    moveTo(qMin(qMax(m_current, 0), count() - 1));
}

// Nothing is saved here: load() overwrites what the controls hold, so a pending edit has to be
// posted before moving.
void ConnectionRows::moveTo(int row) {
    m_current = row;
    m_editing = false;
    load();
    Q_EMIT rowChanged();
}

void ConnectionRows::load() {
    m_loading = true;
    // With no current row the record is empty, and each binding receives an invalid value, which
    // clears a line edit.
    const QSqlRecord r = m_current >= 0 ? m_model->record(m_current) : QSqlRecord();
    for (const Binding& b : m_bindings)
        b.write(r.value(b.field));
    const int id = currentId();
    // The table's own value is handed over as well, because post() keeps passwords there when no
    // store is set.
    for (const auto& [field, edit] : m_passwords)
        edit->setText(
            ConnectionSecrets::secretOf(m_secrets, m_table, id, field, r.value(field).toString()));
    m_loading = false;
}

void ConnectionRows::insert() {
    // the table's own defaults, as a new row of the engine gets them
    m_db.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table));
    m_insertedId = m_db.scalar(QStringLiteral("SELECT max(ID) FROM ") + m_table).toInt();
    m_model->select();
    moveTo(count() - 1);
    // Set after moveTo(), which clears the flag; the new row then counts as pending even before
    // anything is typed.
    m_editing = true;
}

void ConnectionRows::remove() {
    if (m_current < 0)
        return;
    // Read before the row goes, because the stored passwords are filed under this ID.
    const int id = currentId();
    m_model->removeRow(m_current);
    if (!m_model->submitAll())
        throw Error(m_model->lastError().text());
    forgetPasswords(m_secrets, m_table, id);
    // The following row moves up into the gap. After deleting the last of 5 rows, index 4 becomes
    // 3; after deleting the only row it becomes -1.
    m_current = qMin(m_current, count() - 1);
    moveTo(m_current);
}

void ConnectionRows::post() {
    if (m_current < 0)
        return;
    // submitAll() reads the table again and may change row positions, so the row is found
    // afterwards by this ID.
    const int id = currentId();
    for (const Binding& b : m_bindings)
        m_model->setData(m_model->index(m_current, m_model->fieldIndex(b.field)), b.read());
    for (const auto& [field, edit] : m_passwords) {
        if (m_secrets) {
            m_secrets->write(ConnectionSecrets::keyOf(m_table, id, field), edit->text());
            // a password an older version kept in the table moves to the store
            m_model->setData(m_model->index(m_current, m_model->fieldIndex(field)), QVariant());
        } else {
            m_model->setData(m_model->index(m_current, m_model->fieldIndex(field)), edit->text());
        }
    }
    if (!m_model->submitAll())
        throw Error(m_model->lastError().text());
    // Cleared only after a successful submit: if that throws, cancel() can still delete the
    // inserted row, and from here on it no longer will.
    m_insertedId = 0;
    m_editing = false;
    for (int r = 0; r < count(); ++r)
        if (m_model->record(r).value(QStringLiteral("ID")).toInt() == id)
            m_current = r;
    load();
    Q_EMIT rowChanged();
}

// For an existing row, reverting the model and loading again restores the saved values. A new row
// is already in the table, so it is deleted by its ID and the last remaining row becomes current,
// or none if the table is empty.
void ConnectionRows::cancel() {
    m_model->revertAll();
    if (m_insertedId) {
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(m_table),
                  {{QStringLiteral("ID"), m_insertedId}});
        m_insertedId = 0;
        m_model->select();
        m_current = count() - 1;
    }
    moveTo(m_current);
}

} // namespace qvn
