/*
 * A dialog that runs the steps of an LDAP phonebook by hand, each on a new worker thread while the
 * GUI thread goes on handling events. The step buttons are off meanwhile, so the window does not
 * start a second step on the same phonebook. Results are read on the GUI thread once the worker
 * has finished. Since the window can be destroyed during that wait, the worker shares the
 * phonebook, and members are used afterwards only if the window still exists.
 */
#include "phonebooks/ldap/TDFLdapChk.h"

#include "base/Prompter.h"
#include "links/BoundedWait.h"
#include "phonebooks/forms/CheckWindow.h"
#include "phonebooks/search/MemoLog.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <climits>

namespace qvn {

namespace {
// The check window the phonebook search logs into while it is shown (GUI thread only).
QPointer<TDFLdapChk> g_shown;
} // namespace

TDFLdapChk::TDFLdapChk(DbConnection& memory, std::function<LdapSettings()> current, QWidget* parent)
    : QDialog(parent)
    , m_current(std::move(current))
    , m_hits(memory) {
    setObjectName(QStringLiteral("TDFLdapChk"));
    setWindowTitle(QStringLiteral("LDAP Prüfen"));
    LdapMemoResult = new QPlainTextEdit(this);
    LdapMemoResult->setObjectName(QStringLiteral("LdapMemoResult"));
    LdapMemoResult->setReadOnly(true);
    m_ldap = std::make_shared<LdapPhonebook>(memoLog(LdapMemoResult));
    // A newer window takes the place of an older one; the QPointer turns null when the window is
    // destroyed.
    g_shown = this;
    const CheckButtons buttons = layOutCheckWindow(this, LdapMemoResult);
    ButConnect = buttons.connect;
    ButDisconnect = buttons.disconnect;
    ButSuchen = buttons.search;
    ButSchliessen = buttons.close;
    connect(ButConnect, &QPushButton::clicked, this, [this] {
        guarded([this] {
            const LdapSettings s = m_current();
            int rc = 0;
            // rc may be captured by reference, as offGuiThread returns only after the worker has
            // ended.
            if (offGuiThread([&](LdapPhonebook& ldap) { rc = ldap.Connect(s); }) && rc != 0)
                error(m_ldap->lastError());
        });
    });
    connect(ButDisconnect, &QPushButton::clicked, this,
            [this] { offGuiThread([](LdapPhonebook& ldap) { ldap.Disconnect(); }); });
    connect(ButSuchen, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
}

// Does not wait for a running step: the worker's own shared pointer keeps the phonebook until the
// step is over.
TDFLdapChk::~TDFLdapChk() {
    m_ldap->abort();
}

TDFLdapChk* TDFLdapChk::shown() {
    return g_shown && g_shown->isVisible() ? g_shown.data() : nullptr;
}

CheckLog TDFLdapChk::log() const {
    return memoLog(LdapMemoResult);
}

LdapSettings TDFLdapChk::currentSettings() const {
    return m_current();
}

bool TDFLdapChk::offGuiThread(const std::function<void(LdapPhonebook&)>& step) {
    const QList<QPushButton*> buttons{ButConnect, ButDisconnect, ButSuchen};
    for (QPushButton* b : buttons)
        b->setEnabled(false);
    // The thread gets copies and not `this`, which may be gone before the step ends.
    const std::shared_ptr<LdapPhonebook> ldap = m_ldap;
    QThread* worker = QThread::create([ldap, step] { step(*ldap); });
    worker->start();
    const QPointer<TDFLdapChk> alive(this);
    // The wait sets no practical limit of its own; the phonebook's deadline ends the step.
    waitUntil(INT_MAX, [worker] { return worker->isFinished(); });
    if (!worker->isFinished()) {
        // the program ends: the step is cut short
        ldap->abort();
        worker->wait();
    }
    delete worker;
    // the step's last log lines are shown before its outcome
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    if (!alive)
        return false;
    for (QPushButton* b : buttons)
        b->setEnabled(true);
    return true;
}

void TDFLdapChk::search() {
    const LdapSettings s = m_current();
    QString text;
    if (s.filter.contains(QLatin1String(":SearchString"))) {
        const std::optional<QString> answer = prompter().inputText(
            QStringLiteral("LDAP Suche"), QStringLiteral("Ersetze ':SearchString' mit: "), {});
        // Cancel ends here, while a confirmed empty text goes on to the search.
        if (!answer)
            return;
        text = *answer;
    }
    int rc = 0;
    if (!offGuiThread([&](LdapPhonebook& ldap) { rc = ldap.Search(s, text); }))
        return;
    const SourceAnswer answer = m_ldap->takeAnswer();
    // Done before any message, so hits that came before a failure are in the table too.
    LdapPhonebook::appendTo(m_hits, s, answer, memoLog(LdapMemoResult));
    if (rc != 0)
        error(QStringLiteral("Verbindungsaufbau %1 gescheitert!").arg(s.connectionName));
    else if (!answer.failure.isEmpty())
        error(QStringLiteral("Suche in %1 gescheitert!\n%2").arg(s.connectionName, answer.failure));
}

} // namespace qvn
