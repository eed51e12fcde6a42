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

PagePhonebook::~PagePhonebook() {
    // the page is going: a closing form must not reopen its grids
    for (QObject* form : std::initializer_list<QObject*>{m_ldapForm, m_outlookForm, m_dbsForm})
        if (form)
            disconnect(form, nullptr, this, nullptr);
    delete m_ldapForm;
    delete m_outlookForm;
    delete m_dbsForm;
}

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
    GridOutlook->confirmDelete = [this](int row) {
        return confirmProfileDeletion(GridOutlook->model()->record(row));
    };
    GridOutlook->afterDelete = [this] {
        m_data->DeleteOutlookProfileContacts();
    };
    for (ConnectionGrid* grid : {GridLdap, GridOutlook, GridDbs}) {
        grid->setSecrets(secrets);
        connect(grid, &ConnectionGrid::propertiesRequested, this, &PagePhonebook::showProperties);
        connect(grid->Grid, &QTableView::doubleClicked, this, &PagePhonebook::showProperties);
    }
    if (isVisible())
        openTables();
}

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

void PagePhonebook::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    openTables();
}

void PagePhonebook::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    for (ConnectionGrid* grid : {GridLdap, GridOutlook, GridDbs})
        if (grid)
            grid->close();
}

template <class Form, class Make>
void PagePhonebook::showForm(QPointer<Form>& form, ConnectionGrid* grid, Make make) {
    if (!form) {
        form = make();
        form->setAttribute(Qt::WA_DeleteOnClose);
        connect(form, &QObject::destroyed, this, &PagePhonebook::openTables);
    }
    if (!form->openTable())
        return;
    const int row = grid->Grid->currentIndex().row();
    if (row >= 0)
        form->rows().moveTo(row);
    form->show();
    form->raise();
}

void PagePhonebook::showProperties() {
    if (!m_data)
        return;
    guarded([this] {
        QWidget* current = PCPhonebook->currentWidget();
        if (current == GridLdap)
            showForm(m_ldapForm, GridLdap, [this] {
                auto* form = new TDFLdapKfg(m_data->DatabasePD(), m_data->Memory(), m_secrets);
                connect(form, &TDFLdapKfg::networkWindowRequested, this,
                        &PagePhonebook::networkWindowRequested);
                return form;
            });
        else if (current == GridOutlook)
            showForm(m_outlookForm, GridOutlook, [this] {
                auto* form = new TDFOutlookKfg(m_data->DatabasePD(), m_data->Database(), m_secrets);
                form->confirmRemove = [this](const QSqlRecord& profile) {
                    return confirmProfileDeletion(profile);
                };
                form->afterRemove = [this] {
                    m_data->DeleteOutlookProfileContacts();
                };
                return form;
            });
        else if (current == GridDbs)
            showForm(m_dbsForm, GridDbs, [this] {
                return new TDFDbsKfg(m_data->DatabasePD(), m_data->Memory(), m_secrets, m_askLogIn);
            });
    });
}

} // namespace qvn
