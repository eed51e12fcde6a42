/*
 * Lists one connection table in a view and lets the user edit, insert and delete its rows. The
 * model exists from open() to close(); in between, a finished cell edit goes through GridModel
 * straight to the database, and the navigator buttons act on the same model through insertRow()
 * and deleteRow(). The grid shares its name-column switch and the index of the newly inserted row
 * with the model by reference, which decides whether a name cell can be edited. Choice lists are
 * attached to their columns inside open(), so setChoices() has to come before it to take effect on
 * that visit.
 */
#include "phonebooks/forms/ConnectionGrid.h"

#include "base/Prompter.h"
#include "data/DbConnection.h"
#include "phonebooks/forms/ConnectionPasswords.h"
#include "phonebooks/forms/ToolButton.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

namespace {

// Shows the "Aktiv" field as a check box ("T"/"F" or 1/0) and keeps "ID" read-only.
class GridModel : public QSqlTableModel {
public:
    // The last two arguments are kept as references to the grid's own members, so flags() sees a
    // later change of either without being told. They must therefore refer to variables that
    // outlive the model's use, not to temporaries.
    GridModel(QObject* parent, const QSqlDatabase& db, bool booleanActive, const bool& nameOnlyNew,
              const int& newRow)
        : QSqlTableModel(parent, db)
        , m_boolean(booleanActive)
        , m_nameOnlyNew(nameOnlyNew)
        , m_newRow(newRow) {}

    bool isActiveColumn(const QModelIndex& i) const {
        return i.column() == fieldIndex(QStringLiteral("Aktiv"));
    }

    // The check state is derived from the stored text, read through the base class because this
    // override hands out nothing for the edit role of that column. Blanking the display and edit
    // roles keeps "T" or "1" from appearing beside the check box.
    QVariant data(const QModelIndex& i, int role) const override {
        if (isActiveColumn(i)) {
            if (role == Qt::CheckStateRole) {
                const QString v = QSqlTableModel::data(i, Qt::EditRole).toString();
                return v == u"T" || v == u"1" ? Qt::Checked : Qt::Unchecked;
            }
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return {};
        }
        return QSqlTableModel::data(i, role);
    }

    bool setData(const QModelIndex& i, const QVariant& value, int role) override {
        if (isActiveColumn(i) && role == Qt::CheckStateRole) {
            // The view passes the new check state as a number: Qt::Checked is 2, so 2 turns the
            // field on and 0 turns it off. Ticking the box thus stores 1 in a boolean field and
            // "T" in a text field.
            const bool on = value.toInt() == Qt::Checked;
            // The value goes on as Qt::EditRole because the base model stores edits under that
            // role and would refuse the check state role.
            return QSqlTableModel::setData(
                i, m_boolean ? QVariant(on ? 1 : 0) : QVariant(on ? "T" : "F"), Qt::EditRole);
        }
        return QSqlTableModel::setData(i, value, role);
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        Qt::ItemFlags f = QSqlTableModel::flags(i);
        // A check box needs no text editor: dropping the editable flag stops one from opening over
        // it, while the checkable flag lets a click reach setData().
        if (isActiveColumn(i))
            return (f & ~Qt::ItemIsEditable) | Qt::ItemIsUserCheckable;
        if (i.column() == fieldIndex(QStringLiteral("ID")))
            return f & ~Qt::ItemIsEditable;
        // With the name switch on, a name can be edited in the row at m_newRow and nowhere else.
        // As m_newRow is -1 when there is no new row, all names are then read-only.
        if (i.column() == fieldIndex(QStringLiteral("ConnectionName")) && m_nameOnlyNew &&
            i.row() != m_newRow)
            return f & ~Qt::ItemIsEditable;
        return f;
    }

private:
    bool m_boolean;
    const bool& m_nameOnlyNew;
    const int& m_newRow;
};

// Shows a field's value as the text of its choice and edits it with a list of the choices.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    ChoiceDelegate(QList<ConnectionGrid::Choice> choices, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_choices(std::move(choices)) {}

    // Stored values are compared without regard to case, so "abc" in the table finds a choice
    // stored as "ABC". A value outside the choices is shown as it stands.
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        for (const ConnectionGrid::Choice& c : m_choices)
            if (value.toString().compare(c.stored, Qt::CaseInsensitive) == 0)
                return c.shown;
        return QStyledItemDelegate::displayText(value, locale);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        // Each entry carries its stored value as item data, which is what setEditorData() searches
        // and setModelData() writes; the shown text never reaches the table.
        for (const ConnectionGrid::Choice& c : m_choices)
            box->addItem(c.shown, c.stored);
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        const QString value = index.data(Qt::EditRole).toString();
        for (int i = 0; i < box->count(); ++i)
            if (value.compare(box->itemData(i).toString(), Qt::CaseInsensitive) == 0)
                box->setCurrentIndex(i);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }

private:
    QList<ConnectionGrid::Choice> m_choices;
};

} // namespace

ConnectionGrid::ConnectionGrid(DbConnection& programData, const QString& table, bool booleanActive,
                               QWidget* parent)
    : QWidget(parent)
    , m_db(programData)
    , m_table(table)
    , m_booleanActive(booleanActive) {
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid") + table);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->horizontalHeader()->setStretchLastSection(true);
    auto* properties = new QAction(QStringLiteral("&Eigenschaften"), Grid);
    connect(properties, &QAction::triggered, this, &ConnectionGrid::propertiesRequested);
    Grid->addAction(properties);
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    NavInsert = toolButton(this, "NavInsert", QStringLiteral("Einfügen"),
                           QStringLiteral("Datensatz einfügen"));
    NavAppend = toolButton(this, "NavAppend", QStringLiteral("Anhängen"),
                           QStringLiteral("Datensatz anhängen"));
    NavDelete = toolButton(this, "NavDelete", QStringLiteral("Löschen"),
                           QStringLiteral("Datensatz löschen"));
    // The new row takes the place of the current one: with row 3 current it becomes row 3 and the
    // old one moves to 4. Without a current row the index is -1, which qMax turns into 0.
    connect(NavInsert, &QToolButton::clicked, this,
            [this] { insertRow(qMax(0, Grid->currentIndex().row())); });
    connect(NavAppend, &QToolButton::clicked, this, [this] {
        if (m_model)
            insertRow(m_model->rowCount());
    });
    // deleteRow() throws Error when the database refuses, so the click runs it through guarded()
    // instead of letting the exception leave the slot.
    connect(NavDelete, &QToolButton::clicked, this, [this] { guarded([this] { deleteRow(); }); });
    confirmDelete = [](int) {
        return confirm(QStringLiteral("Datensatz löschen?"));
    };

    auto* navigator = new QHBoxLayout;
    for (QToolButton* b : {NavInsert, NavAppend, NavDelete})
        navigator->addWidget(b);
    navigator->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(navigator);
}

void ConnectionGrid::setChoices(const QString& field, const QList<Choice>& choices) {
    // A view does not take ownership of a column delegate, so the grid is made its parent and
    // keeps it across repeated open() and close() calls.
    m_choiceDelegates.append({field, new ChoiceDelegate(choices, this)});
}

// The data store closes and re-opens its databases (a new data folder, a new log-in): each visit
// builds the model on the connection that is open now, not on the one open when the grid was made.
void ConnectionGrid::open() {
    close();
    m_model = new GridModel(this, m_db.database(), m_booleanActive, m_nameOnlyNew, m_newRow);
    m_model->setTable(m_table);
    // Changed cells are written as soon as their editor commits, which is why the grid has no save
    // button and no step to post a row.
    m_model->setEditStrategy(QSqlTableModel::OnFieldChange);
    Grid->setModel(m_model);
    if (!m_model->select())
        throw Error(engineErrorText(m_model->lastError()));
    const QStringList shown{QStringLiteral("Aktiv"), QStringLiteral("ID"),
                            QStringLiteral("ConnectionName"), QStringLiteral("Typ")};
    // Columns are hidden by field name, not by position, so a table without "Typ" works too.
    // Fields such as "Passwort" stay in the model but out of sight.
    for (int c = 0; c < m_model->columnCount(); ++c)
        Grid->setColumnHidden(c, !shown.contains(m_model->record().fieldName(c)));
    for (const auto& [field, delegate] : m_choiceDelegates)
        Grid->setItemDelegateForColumn(m_model->fieldIndex(field), delegate);
    m_model->setHeaderData(m_model->fieldIndex(QStringLiteral("ConnectionName")), Qt::Horizontal,
                           QStringLiteral("Name"));
    // This moves "Aktiv" to the front on screen only; the model's column numbers stay, so the
    // fieldIndex() lookups elsewhere remain valid. moveSection() expects screen positions, hence
    // the visualIndex() call.
    Grid->horizontalHeader()->moveSection(
        Grid->horizontalHeader()->visualIndex(m_model->fieldIndex(QStringLiteral("Aktiv"))), 0);
}

void ConnectionGrid::close() {
    // moving off the edited cell writes what was typed into it before the rows go
    Grid->setCurrentIndex(QModelIndex());
    // The view lets go of the model before it is deleted, so it is not left pointing at rows that
    // are gone.
    Grid->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    m_newRow = -1;
}

void ConnectionGrid::insertRow(int at) {
    if (!m_model)
        return;
    m_model->insertRow(at);
    // This has to be set before edit() is called: flags() compares against it, and with the name
    // switch on the cell would otherwise be read-only and no editor would open.
    m_newRow = at;
    Grid->setCurrentIndex(
        m_model->index(at, m_model->fieldIndex(QStringLiteral("ConnectionName"))));
    Grid->edit(Grid->currentIndex());
}

void ConnectionGrid::deleteRow() {
    const int row = m_model ? Grid->currentIndex().row() : -1;
    if (row < 0 || !confirmDelete(row))
        return;
    // The ID is read while the row still exists, since the stored passwords are filed under it and
    // must be found after the removal.
    const int id = m_model->record(row).value(QStringLiteral("ID")).toInt();
    if (!m_model->removeRow(row))
        throw Error(engineErrorText(m_model->lastError()));
    forgetPasswords(m_secrets, m_table, id);
    // The model keeps a blank line for a deleted row until it is read again.
    m_model->select();
    m_newRow = -1;
    if (afterDelete)
        afterDelete();
}

} // namespace qvn
