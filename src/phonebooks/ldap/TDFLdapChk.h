#pragma once

#include "phonebooks/PhonebookHits.h"
#include "phonebooks/ldap/LdapPhonebook.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace qvn {

class DbConnection;

// "LDAP Prüfen": connects, searches and disconnects the settings form's current connection by
// hand and logs every step in `LdapMemoResult`. The exchanges run on a worker thread; the
// window keeps answering meanwhile and the buttons wait for the step to end.
class TDFLdapChk : public QDialog {
    Q_OBJECT
public:
    // `current` gives the form's current connection with its pending edits.
    TDFLdapChk(DbConnection& memory, std::function<LdapSettings()> current,
               QWidget* parent = nullptr);
    ~TDFLdapChk() override;

    LdapPhonebook& phonebook() { return *m_ldap; }
    // The check window while it is shown, else nullptr: the phonebook search then searches
    // only its connection and logs there.
    static TDFLdapChk* shown();
    // The settings form's current connection, and a log into this window from any thread.
    LdapSettings currentSettings() const;
    CheckLog log() const;

    QPlainTextEdit* LdapMemoResult;
    QPushButton* ButConnect;
    QPushButton* ButDisconnect;
    QPushButton* ButSuchen;
    QPushButton* ButSchliessen;

private:
    void search();
    // Runs `step` on the phonebook on a worker thread until it ends (at the connection's
    // timeout at the latest), handling the window's events meanwhile. False when the window
    // was closed for good meanwhile.
    bool offGuiThread(const std::function<void(LdapPhonebook&)>& step);

    std::function<LdapSettings()> m_current;
    PhonebookHits m_hits;
    // shared with a worker that may outlive the window by the moment its abort takes
    std::shared_ptr<LdapPhonebook> m_ldap;
};

} // namespace qvn
