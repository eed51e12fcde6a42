#pragma once

#include "phonebooks/forms/ConnectionForm.h"
#include "phonebooks/ldap/LdapSettings.h"
#include "phonebooks/ldap/TDFLdapChk.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace qvn {

class MappingEditor;

// "LDAP Properties": edits the LDAP connections (QVNLdap), maps attributes to phonebook
// fields, holds the post-processing SQL (page "SQL", shown with Alt+S) and opens the check
// window.
class TDFLdapKfg : public ConnectionForm {
    Q_OBJECT
public:
    TDFLdapKfg(DbConnection& programData, DbConnection& memory, ConnectionSecrets* secrets,
               QWidget* parent = nullptr);
    ~TDFLdapKfg() override;

    // The current connection with the form's pending values.
    LdapSettings currentSettings() const;
    TDFLdapChk* checkWindow() const { return m_check; }

    QLineEdit* EdiHost;
    QLineEdit* EdiLocalHost;
    QLineEdit* EdiPort;
    QComboBox* DBCBVersion;
    QLineEdit* EdiTimeout;
    QLineEdit* EdiUsername;
    QLineEdit* EdiPasswort;
    QComboBox* DBCBAuthMechanism;
    QComboBox* DBCBSSLStartMode;
    QComboBox* DBCBSSLCertStore;
    QLineEdit* DBEdiCertStorePassword;
    QComboBox* DBCBCertStoreType;
    QLineEdit* DBEdiSSLCertSubject;
    QCheckBox* CBSSLNichtPruefen;
    QToolButton* SBNetzwerk;
    QLineEdit* EdiFWHost;
    QLineEdit* EdiFWPort;
    QLineEdit* EdiFWUsername;
    QLineEdit* EdiFWPasswort;
    QComboBox* CBFWTyp;
    QLineEdit* EdiDN;
    QLineEdit* EdiCN;
    QLineEdit* EdiConfigSettings;
    QComboBox* DBCBSearchScope;
    QLineEdit* EdiSearchTimeout;
    QLineEdit* EdiSearchLimit;
    QPlainTextEdit* DBMemoSql;
    QCheckBox* DBCBSqlAktiv;
    QWidget* TSSql;
    MappingEditor* Mapping;

    // Alt+S: shows or hides the "SQL" page.
    void toggleSqlPage();
    void loadMitelDefaults();

Q_SIGNALS:
    // The network-adapter button: the program shows its network information window.
    void networkWindowRequested();

protected:
    bool mayNavigate() override;
    void closeCheckWindow() override;
    void openCheckWindow() override;

private:
    QWidget* serverPage();
    QWidget* tlsPage();
    QWidget* firewallPage();
    QWidget* generalPage();
    QWidget* sqlPage();
    void updateAuthControls();
    // The TLS controls that cannot act for this start mode and store type are disabled, their
    // hints say why.
    void updateTlsControls();

    DbConnection& m_memory;
    QPointer<TDFLdapChk> m_check;
};

} // namespace qvn
