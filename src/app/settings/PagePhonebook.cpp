#include "app/settings/PagePhonebook.h"

#include "base/Prompter.h"
#include "data/TDMDbIsam.h"
#include "phonebooks/forms/ConnectionGrid.h"
#include "phonebooks/forms/ConnectionRows.h"
#include "phonebooks/ldap/TDFLdapKfg.h"

#include <QAction>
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
    delete m_ldapForm;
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
        return confirmProfileDeletion(row);
    };
    GridOutlook->afterDelete = [this] {
        m_data->DeleteOutlookProfileContacts();
    };
    connect(GridLdap, &ConnectionGrid::propertiesRequested, this, &PagePhonebook::showProperties);
    connect(GridLdap->Grid, &QTableView::doubleClicked, this, &PagePhonebook::showProperties);
    // the settings forms of address books and databases come later; their connections are
    // searched and imported already
    for (ConnectionGrid* grid : {GridOutlook, GridDbs})
        for (QAction* properties : grid->Grid->actions()) {
            properties->setEnabled(false);
            properties->setToolTip(QStringLiteral("Folgt in einer späteren Version"));
        }
    if (isVisible())
        openTables();
}

bool PagePhonebook::confirmProfileDeletion(int row) {
    const QString name =
        GridOutlook->model()->record(row).value(QStringLiteral("ConnectionName")).toString();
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

void PagePhonebook::showProperties() {
    if (!m_data)
        return;
    guarded([this] {
        if (PCPhonebook->currentWidget() != GridLdap)
            return;
        if (!m_ldapForm) {
            m_ldapForm = new TDFLdapKfg(m_data->DatabasePD(), m_data->Memory(), m_secrets);
            m_ldapForm->setAttribute(Qt::WA_DeleteOnClose);
            connect(m_ldapForm, &QObject::destroyed, this, &PagePhonebook::openTables);
        }
        if (!m_ldapForm->openTable())
            return;
        const int row = GridLdap->Grid->currentIndex().row();
        if (row >= 0)
            m_ldapForm->rows().moveTo(row);
        m_ldapForm->show();
        m_ldapForm->raise();
    });
}

} // namespace qvn
