#include "phonebooks/ldap/TDFLdapChk.h"

#include "base/Prompter.h"
#include "widgets/Controls.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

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
    ButConnect = controls::button(this, "ButConnect", QStringLiteral("Connect"));
    ButDisconnect = controls::button(this, "ButDisconnect", QStringLiteral("Disconnect"));
    ButSuchen = controls::button(this, "ButSuchen", QStringLiteral("Suchen"));
    ButSchliessen = controls::button(this, "ButSchliessen", QStringLiteral("Schliessen"));
    connect(ButConnect, &QPushButton::clicked, this, [this] {
        guarded([this] {
            if (m_ldap.Connect(m_current()) != 0)
                error(m_ldap.lastError());
        });
    });
    connect(ButDisconnect, &QPushButton::clicked, this, [this] { m_ldap.Disconnect(); });
    connect(ButSuchen, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    connect(ButSchliessen, &QPushButton::clicked, this, &QDialog::close);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ButConnect, ButDisconnect, ButSuchen})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ButSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LdapMemoResult, 1);
    layout->addLayout(buttons);
    resize(520, 560);
}

void TDFLdapChk::search() {
    const LdapSettings s = m_current();
    QString text;
    if (s.filter.contains(QLatin1String(":SearchString"))) {
        const std::optional<QString> answer = prompter().inputText(
            QStringLiteral("LDAP Suche"), QStringLiteral("Ersetze ':SearchString' mit: "), {});
        if (!answer)
            return;
        text = *answer;
    }
    if (m_ldap.Search(s, text) != 0)
        error(QStringLiteral("Verbindungsaufbau %1 gescheitert!").arg(s.connectionName));
}

} // namespace qvn
