/*
 * Builds the lower tabs with the three connection grids and opens the matching settings form for
 * the active one. attach() has to come first: it stores the data module and creates the grids, and
 * until then the table and form methods return early. Showing the page opens the grids and
 * prepares the current form, a tab switch prepares the next one, and hiding closes the grids.
 * Forms are made on demand, tracked by QPointer, and opening the grids again is tied to their
 * destruction.
 */
#include "app/settings/PagePhonebook.h"

#include "base/Prompter.h"
#include "data/TDMDbIsam.h"
#include "phonebooks/forms/ConnectionGrid.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/ldap/TDFLdapKfg.h"

#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qvn {

PagePhonebook::PagePhonebook(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSPhonebook"));
    PCPhonebook = new QTabWidget(this);
    PCPhonebook->setObjectName(QStringLiteral("PCPhonebook"));
    (new QVBoxLayout(this))->addWidget(PCPhonebook);
}

// The forms are made without the page as parent, so they are deleted here. A form that was never
// made or has been closed leaves a null QPointer, for which delete does nothing.
PagePhonebook::~PagePhonebook() {
    // the page is going: a closing form must not reopen its grids
    for (QObject* form : std::initializer_list<QObject*>{m_ldapForm, m_outlookForm, m_dbsForm})
        if (form)
            disconnect(form, nullptr, this, nullptr);
    delete m_ldapForm;
    delete m_outlookForm;
    delete m_dbsForm;
}

// Fills the page once the data module exists. The tab signal is connected after the tabs are
// added, because the first addTab() already changes the current tab.
void PagePhonebook::attach(TDMDbIsam& dataModule, ConnectionSecrets* secrets) {
    m_data = &dataModule;
    m_secrets = secrets;
    DbConnection& pd = dataModule.DatabasePD();
    GridLdap = new ConnectionGrid(pd, QStringLiteral("QVNLdap"), true, PCPhonebook);
    GridOutlook = new ConnectionGrid(pd, QStringLiteral("QVNOutlook"), false, PCPhonebook);
    GridDbs = new ConnectionGrid(pd, QStringLiteral("QVNDbs"), false, PCPhonebook);
    GridLdap->setObjectName(QStringLiteral("TSLdap"));
    GridOutlook->setObjectName(QStringLiteral("TSOutlook"));
    GridDbs->setObjectName(QStringLiteral("TSDbs"));
    PCPhonebook->addTab(GridLdap, QStringLiteral("LDAP"));
    PCPhonebook->addTab(GridOutlook, QStringLiteral("Outlook"));
    PCPhonebook->addTab(GridDbs, QStringLiteral("DBS"));
    GridOutlook->setNameEditableOnlyWhenNew(true);
    // Contacts are removed in two steps: the question stores the profile name while the record can
    // still be read, and afterDelete then starts the removal of the contacts. The address-book
    // form uses the same pair.
    GridOutlook->confirmDelete = [this](int row) {
        return confirmProfileDeletion(GridOutlook->model()->record(row));
    };
    GridOutlook->afterDelete = [this] {
        m_data->DeleteOutlookProfileContacts();
    };
    GridDbs->setChoices(QStringLiteral("Typ"),
                        {{QStringLiteral("DBIsam"), QStringLiteral("DbIsam")}});
    for (ConnectionGrid* grid : {GridLdap, GridOutlook, GridDbs}) {
        grid->setSecrets(secrets);
        connect(grid, &ConnectionGrid::propertiesRequested, this, &PagePhonebook::showProperties);
    }
    // a double click on an address-book profile stays in its grid: its form opens by
    // "&Eigenschaften"
    for (ConnectionGrid* grid : {GridLdap, GridDbs})
        connect(grid->Grid, &QTableView::doubleClicked, this, &PagePhonebook::showProperties);
    connect(PCPhonebook, &QTabWidget::currentChanged, this, [this] {
        if (isVisible())
            prepareCurrentForm();
    });
    // A page already on screen had its showEvent() while m_data was still null, so that work is
    // made up for here.
    if (isVisible()) {
        openTables();
        prepareCurrentForm();
    }
}

// On a yes the name stays in DeletedOutlookProfile for DeleteOutlookProfileContacts(), which gets
// no argument. A no clears it, so that no name from an earlier deletion is left.
bool PagePhonebook::confirmProfileDeletion(const QSqlRecord& profile) {
    const QString name = profile.value(QStringLiteral("ConnectionName")).toString();
    if (!confirm(QStringLiteral("Hiermit werden auch die zu diesem Profil gehörenden Kontakte "
                                "gelöscht!\nMöchten Sie dennoch fortfahren?"))) {
        m_data->DeletedOutlookProfile.clear();
        return false;
    }
    m_data->DeletedOutlookProfile = name;
    return true;
}

void PagePhonebook::openTables() {
    if (!m_data || !m_data->DatabasePD().isOpen())
        return;
    guarded([this] {
        for (ConnectionGrid* grid : {GridLdap, GridOutlook, GridDbs})
            grid->open();
    });
}

void PagePhonebook::prepareCurrentForm() {
    if (!m_data || !m_data->DatabasePD().isOpen())
        return;
    guarded([this] {
        ConnectionForm* form = currentForm();
        if (form && !form->isTableOpen())
            form->openTable();
    });
}

void PagePhonebook::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    openTables();
    prepareCurrentForm();
}

void PagePhonebook::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The page can be hidden before attach(), when the grids are still null.
    for (ConnectionGrid* grid : {GridLdap, GridOutlook, GridDbs})
        if (grid)
            grid->close();
}

// Returns the living form or makes a new one. Closing a form deletes it and nulls its QPointer, so
// the next call builds a fresh one, and its destroyed signal leads to openTables().
template <class Form, class Make> Form* PagePhonebook::formOf(QPointer<Form>& form, Make make) {
    if (!form) {
        form = make();
        form->setAttribute(Qt::WA_DeleteOnClose);
        connect(form, &QObject::destroyed, this, &PagePhonebook::openTables);
    }
    return form;
}

TDFLdapKfg* PagePhonebook::makeLdapForm() {
    auto* form = new TDFLdapKfg(m_data->DatabasePD(), m_data->Memory(), m_secrets);
    connect(form, &TDFLdapKfg::networkWindowRequested, this,
            &PagePhonebook::networkWindowRequested);
    return form;
}

TDFOutlookKfg* PagePhonebook::makeOutlookForm() {
    auto* form = new TDFOutlookKfg(m_data->DatabasePD(), m_data->Database(), m_secrets);
    form->confirmRemove = [this](const QSqlRecord& profile) {
        return confirmProfileDeletion(profile);
    };
    form->afterRemove = [this] {
        m_data->DeleteOutlookProfileContacts();
    };
    return form;
}

// Picks the form by comparing grid pointers, so the order of the tabs does not matter. Callers
// must check m_data first: before attach() the current widget and GridLdap are both null and would
// compare equal.
ConnectionForm* PagePhonebook::currentForm() {
    QWidget* current = PCPhonebook->currentWidget();
    if (current == GridLdap)
        return formOf(m_ldapForm, [this] { return makeLdapForm(); });
    if (current == GridOutlook)
        return formOf(m_outlookForm, [this] { return makeOutlookForm(); });
    if (current == GridDbs)
        return formOf(m_dbsForm, [this] {
            return new TDFDbsKfg(m_data->DatabasePD(), m_data->Memory(), m_secrets, m_askLogIn);
        });
    return nullptr;
}

void PagePhonebook::showProperties() {
    if (!m_data)
        return;
    guarded([this] {
        auto* grid = qobject_cast<ConnectionGrid*>(PCPhonebook->currentWidget());
        ConnectionForm* form = currentForm();
        if (!grid || !form || !form->openTable())
            return;
        // The form is moved to the grid's row by number, so row 2 in the grid becomes row 2 in the
        // form; both have to list the records in the same order. Without a current row the index
        // gives -1 and the form keeps its position.
        const int row = grid->Grid->currentIndex().row();
        if (row >= 0)
            form->rows().moveTo(row);
        form->show();
        form->raise();
    });
}

} // namespace qvn
