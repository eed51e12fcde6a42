/*
 * Lets the user try out an LDAP connection by hand and shows the log in a text box. The buttons
 * fetch the current settings anew on each click and pass them to the phonebook object, whose log
 * lines come back through a callback. Searching needs no earlier connect, because the phonebook
 * object connects by itself.
 */
#include "phonebooks/ldap/TDFLdapChk.h"

#include "base/Prompter.h"
#include "phonebooks/forms/CheckWindow.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace qvn {

// The log callback uses LdapMemoResult, which is only created in the body, so nothing may be
// logged before that. m_hits must be constructed before m_ldap, which keeps a reference to it.
TDFLdapChk::TDFLdapChk(DbConnection& memory, std::function<LdapSettings()> current, QWidget* parent)
    : QDialog(parent)
    , m_current(std::move(current))
    , m_hits(memory)
    , m_ldap(m_hits,
             CheckLog([this](const QString& line) { LdapMemoResult->appendPlainText(line); })) {
    setObjectName(QStringLiteral("TDFLdapChk"));
    setWindowTitle(QStringLiteral("LDAP Prüfen"));
    LdapMemoResult = new QPlainTextEdit(this);
    LdapMemoResult->setObjectName(QStringLiteral("LdapMemoResult"));
    LdapMemoResult->setReadOnly(true);
    const CheckButtons buttons = layOutCheckWindow(this, LdapMemoResult);
    ButConnect = buttons.connect;
    ButDisconnect = buttons.disconnect;
    ButSuchen = buttons.search;
    ButSchliessen = buttons.close;
    connect(ButConnect, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (m_ldap.Connect(m_current()) != 0)
                error(m_ldap.lastError());
        });
    });
    connect(ButDisconnect, &QPushButton::clicked, this, [this] { m_ldap.Disconnect(); });
    connect(ButSuchen, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
}

void TDFLdapChk::search() {
    const LdapSettings s = m_current();
    QString text;
    if (s.filter.contains(QLatin1String(":SearchString"))) {
        const std::optional<QString> answer = prompter().inputText(
            QStringLiteral("LDAP Suche"), QStringLiteral("Ersetze ':SearchString' mit: "), {});
        // Cancelling ends the search before anything is sent; an empty answer goes on and searches
        // with the filter unchanged.
        if (!answer)
            return;
        text = *answer;
    }
    if (m_ldap.Search(s, text) != 0)
        error(QStringLiteral("Verbindungsaufbau %1 gescheitert!").arg(s.connectionName));
}

} // namespace qvn
