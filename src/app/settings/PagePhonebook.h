#pragma once

#include "app/settings/SettingsPageHooks.h"
#include "phonebooks/addressbook/TDFOutlookKfg.h"
#include "phonebooks/extdb/TDFDbsKfg.h"
#include "phonebooks/ldap/TDFLdapKfg.h"

#include <QPointer>
#include <QWidget>

class QSqlRecord;
class QTabWidget;

namespace qvn {

class ConnectionForm;
class ConnectionGrid;
class ConnectionSecrets;
class TDMDbIsam;

// Settings page "Phonebook": the connection grids of the LDAP directories, the address-book
// profiles and the external databases, each with its navigator; "&Eigenschaften" (context
// menu; double click on the LDAP and database grids) opens the settings form of the kind. The
// grids read their tables while the page is shown; the form of the active lower tab is made,
// hidden, with its table read as the page or the lower tab is entered.
class PagePhonebook : public QWidget, public SettingsPageHooks {
    Q_OBJECT
public:
    explicit PagePhonebook(QWidget* parent = nullptr);
    ~PagePhonebook() override;

    // The data store and the credential store the grids and forms work on.
    void attach(TDMDbIsam& dataModule, ConnectionSecrets* secrets);
    // Asked when the database server of a connection wants a log-in.
    void setLogInAsker(DbsLogInAsker asker) { m_askLogIn = std::move(asker); }

    QTabWidget* PCPhonebook;
    ConnectionGrid* GridLdap = nullptr;
    ConnectionGrid* GridOutlook = nullptr;
    ConnectionGrid* GridDbs = nullptr;

    // The settings form of the active lower tab, created on first use.
    void showProperties() override;
    TDFLdapKfg* ldapForm() const { return m_ldapForm; }
    TDFOutlookKfg* outlookForm() const { return m_outlookForm; }
    TDFDbsKfg* dbsForm() const { return m_dbsForm; }

Q_SIGNALS:
    // The LDAP form's network-adapter button: the program shows its network window.
    void networkWindowRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void openTables();
    // The settings form of the active lower tab exists, hidden if new, with its table open.
    void prepareCurrentForm();
    // The settings form of the active lower tab, made on first use.
    ConnectionForm* currentForm();
    // Asks before an address-book profile and its contacts are deleted.
    bool confirmProfileDeletion(const QSqlRecord& profile);
    template <class Form, class Make> Form* formOf(QPointer<Form>& form, Make make);
    TDFLdapKfg* makeLdapForm();
    TDFOutlookKfg* makeOutlookForm();

    TDMDbIsam* m_data = nullptr;
    ConnectionSecrets* m_secrets = nullptr;
    DbsLogInAsker m_askLogIn;
    QPointer<TDFLdapKfg> m_ldapForm;
    QPointer<TDFOutlookKfg> m_outlookForm;
    QPointer<TDFDbsKfg> m_dbsForm;
};

} // namespace qvn
