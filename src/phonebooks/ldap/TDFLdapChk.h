#pragma once

#include "phonebooks/PhonebookHits.h"
#include "phonebooks/ldap/LdapPhonebook.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace qvn {

class DbConnection;

// "LDAP Prüfen": connects, searches and disconnects the settings form's current connection by
// hand and logs every step in `LdapMemoResult`.
class TDFLdapChk : public QDialog {
    Q_OBJECT
public:
    // `current` gives the form's current connection with its pending edits.
    TDFLdapChk(DbConnection& memory, std::function<LdapSettings()> current,
               QWidget* parent = nullptr);

    LdapPhonebook& phonebook() { return m_ldap; }

    QPlainTextEdit* LdapMemoResult;
    QPushButton* ButConnect;
    QPushButton* ButDisconnect;
    QPushButton* ButSuchen;
    QPushButton* ButSchliessen;

private:
    void search();

    std::function<LdapSettings()> m_current;
    PhonebookHits m_hits;
    LdapPhonebook m_ldap;
};

} // namespace qvn
