#include "callwindow/phonebook/PhonebookPage.h"

#include "callwindow/grouped/GroupExpansion.h"
#include "callwindow/grouped/GroupedRowsModel.h"
#include "data/DbConnection.h"
#include "data/GermanOrder.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace qvn {

namespace {

// The position in this list is the column number in the view, so column 3 is "Mobil". The query
// and the lookups by index.column() both use it, so a reordering here moves the columns and keeps
// the lookups right.
const QStringList Fields = {QStringLiteral("Name"),   QStringLiteral("Vorname"),
                            QStringLiteral("Arbeit"), QStringLiteral("Mobil"),
                            QStringLiteral("Privat"), QStringLiteral("Anrede"),
                            QStringLiteral("Titel")};

// Decides which columns get a "Rufnummer" hint and which cells dial on a double click. A further
// number field has to be added here as well as to `Fields`.
bool isNumberColumn(const QString& field) {
    return field == u"Arbeit" || field == u"Mobil" || field == u"Privat";
}

QAction* command(QMenu* menu, const char* name, const QString& caption, const QString& hint) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    return a;
}

} // namespace

PhonebookPage::PhonebookPage(QWidget* parent)
    : QWidget(parent)
    , m_results(new GroupedRowsModel(this)) {
    setObjectName(QStringLiteral("PhonebookPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBarTelefonbuch"));
    QAction* first = bar->addAction(QStringLiteral("Erste Gruppe öffnen"));
    first->setObjectName(QStringLiteral("ActPBErsteGruppe"));
    QAction* expand = bar->addAction(QStringLiteral("Gruppen öffnen"));
    expand->setObjectName(QStringLiteral("ActPBGruppenOeffnen"));
    QAction* collapse = bar->addAction(QStringLiteral("Gruppen schliessen"));
    collapse->setObjectName(QStringLiteral("ActPBGruppenSchliessen"));
    layout->addWidget(bar);

    cxGridPhonebookResultDBTableView1 = new QTreeView(this);
    cxGridPhonebookResultDBTableView1->setObjectName(
        QStringLiteral("cxGridPhonebookResultDBTableView1"));
    cxGridPhonebookResultDBTableView1->setModel(m_results);
    cxGridPhonebookResultDBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridPhonebookResultDBTableView1->setSelectionBehavior(QAbstractItemView::SelectItems);
    cxGridPhonebookResultDBTableView1->setUniformRowHeights(true);
    cxGridPhonebookResultDBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(cxGridPhonebookResultDBTableView1, 1);
    LabSuchstatus = new QLabel(this);
    LabSuchstatus->setObjectName(QStringLiteral("LabSuchstatus"));
    LabSuchstatus->setWordWrap(true);
    LabSuchstatus->setTextFormat(Qt::PlainText);
    LabSuchstatus->hide();
    layout->addWidget(LabSuchstatus);

    PopupPhonebook = new QMenu(this);
    PopupPhonebook->setObjectName(QStringLiteral("PopupPhonebook"));
    PopupPhonebook->setToolTipsVisible(true);
    QAction* dial = command(PopupPhonebook, "PUPBAnrufen", QStringLiteral("&anrufen"),
                            QStringLiteral("Eintrag anrufen"));
    QAction* edit = command(PopupPhonebook, "PUPBEditieren", QStringLiteral("&editieren vor Anruf"),
                            QStringLiteral("Eintrag vor Anruf editieren"));
    QAction* copy =
        command(PopupPhonebook, "PUPBKontakt", QStringLiteral("in <Kontakte> &übernehmen"),
                QStringLiteral("Eintrag in Kontakte übernehmen"));

    connect(first, &QAction::triggered, this, [this] {
        if (m_results->groupCount() > 0)
            cxGridPhonebookResultDBTableView1->expand(m_results->groupIndex(0));
    });
    connect(expand, &QAction::triggered, this,
            [this] { expandGroups(*cxGridPhonebookResultDBTableView1); });
    connect(collapse, &QAction::triggered, cxGridPhonebookResultDBTableView1,
            &QTreeView::collapseAll);
    connect(dial, &QAction::triggered, this, [this] { Q_EMIT dialRequested(focusedValue()); });
    connect(edit, &QAction::triggered, this,
            [this] { Q_EMIT editBeforeCallRequested(focusedValue()); });
    connect(copy, &QAction::triggered, this, [this] {
        const QVariantMap row = focusedRow();
        if (!row.isEmpty())
            Q_EMIT copyToContactsRequested(row);
    });
    connect(cxGridPhonebookResultDBTableView1, &QTreeView::doubleClicked, this,
            &PhonebookPage::doubleClicked);
    connect(cxGridPhonebookResultDBTableView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) {
                PopupPhonebook->popup(
                    cxGridPhonebookResultDBTableView1->viewport()->mapToGlobal(pos));
            });
}

void PhonebookPage::showResults(DbConnection& db) {
    GroupedQuery q;
    q.table = QStringLiteral("Memory.Phonebook");
    q.groupField = QStringLiteral("Source");
    q.groupCaption = QStringLiteral("Quelle");
    q.fields = Fields;
    q.order = germanOrderSql(QStringLiteral("Name")) + QStringLiteral(", ") +
              germanOrderSql(QStringLiteral("Vorname")) + QStringLiteral(", rowid");
    q.groupOrder = QStringLiteral("min(rowid)");
    for (const QString& f : Fields)
        if (isNumberColumn(f))
            q.headerHints.insert(f, QStringLiteral("Rufnummer <%1>").arg(f));
    m_results->setQuery(&db, q);
    // wide enough for the group rows' caption and source
    cxGridPhonebookResultDBTableView1->header()->resizeSection(0, 180);
    expandGroups(*cxGridPhonebookResultDBTableView1);
    focusFirstRow();
}

void PhonebookPage::showSearchState(const QString& text) {
    LabSuchstatus->setText(text);
    LabSuchstatus->setVisible(!text.isEmpty());
}

void PhonebookPage::focusFirstRow() {
    if (m_results->groupCount() == 0)
        return;
    const QModelIndex group = m_results->groupIndex(0);
    // The index is invalid if the group offers no row; the group row then takes the focus instead.
    const QModelIndex first = m_results->index(0, 0, group);
    cxGridPhonebookResultDBTableView1->setCurrentIndex(first.isValid() ? first : group);
}

QString PhonebookPage::focusedValue() const {
    const QModelIndex index = cxGridPhonebookResultDBTableView1->currentIndex();
    if (!index.isValid() || m_results->isGroup(index))
        return {};
    // The model's columns are made from `Fields`, so the column is in range here: column 1 yields
    // "Vorname".
    return m_results->value(index, Fields.at(index.column())).toString();
}

QVariantMap PhonebookPage::focusedRow() const {
    const QModelIndex index = cxGridPhonebookResultDBTableView1->currentIndex();
    if (!index.isValid() || m_results->isGroup(index))
        return {};
    QVariantMap row;
    // Takes all fields of the row, whichever of its cells has the focus, keyed by field name.
    for (const QString& f : Fields)
        row.insert(f, m_results->value(index, f));
    return row;
}

// Only a number cell dials; a name would find nothing to dial.
void PhonebookPage::doubleClicked(const QModelIndex& index) {
    // The group test comes before the column lookup, so a group row's caption or count never
    // dials, whatever column it sits in.
    if (!index.isValid() || m_results->isGroup(index) || !isNumberColumn(Fields.at(index.column())))
        return;
    // The value is read from the current cell, not from `index`; the mouse press of the double
    // click has already made that cell current.
    Q_EMIT dialRequested(focusedValue());
}

} // namespace qvn
