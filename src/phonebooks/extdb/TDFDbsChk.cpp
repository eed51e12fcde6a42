#include "phonebooks/extdb/TDFDbsChk.h"

#include "base/Error.h"
#include "base/Prompter.h"
#include "phonebooks/extdb/DbsCheckThread.h"
#include "phonebooks/forms/CheckWindow.h"
#include "phonebooks/search/MemoLog.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace qvn {

namespace {
// The check window the phonebook search logs into while it is shown (GUI thread only).
QPointer<TDFDbsChk> g_shown;
} // namespace

TDFDbsChk::TDFDbsChk(DbConnection& memory, std::function<DbsSettings()> current,
                     DbsLogInAsker askLogIn, QWidget* parent)
    : QDialog(parent)
    , m_current(std::move(current))
    , m_hits(memory) {
    setObjectName(QStringLiteral("TDFDbsChk"));
    setWindowTitle(QStringLiteral("DBS Prüfen"));
    PCResult = new QTabWidget(this);
    PCResult->setObjectName(QStringLiteral("PCResult"));
    DbsMemoResult = new QPlainTextEdit(PCResult);
    DbsMemoResult->setObjectName(QStringLiteral("DbsMemoResult"));
    DbsMemoResult->setReadOnly(true);
    GridView = new QTableWidget(PCResult);
    GridView->setObjectName(QStringLiteral("GridView"));
    GridView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PCResult->addTab(DbsMemoResult, QStringLiteral("Result"));
    PCResult->addTab(GridView, QStringLiteral("View"));
    m_dbs = std::make_unique<DbsCheckThread>(memoLog(DbsMemoResult), std::move(askLogIn));
    const CheckButtons buttons = layOutCheckWindow(this, PCResult);
    ButConnect = buttons.connect;
    ButDisconnect = buttons.disconnect;
    ButSuchen = buttons.search;
    ButSchliessen = buttons.close;
    connect(ButConnect, &QPushButton::clicked, this, [this] { guarded([this] { connectNow(); }); });
    connect(ButDisconnect, &QPushButton::clicked, this, [this] {
        GridView->clear();
        disconnectNow();
    });
    connect(ButSuchen, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    g_shown = this;
}

TDFDbsChk::~TDFDbsChk() = default;

bool TDFDbsChk::isConnected() const {
    return m_dbs->isConnected();
}

void TDFDbsChk::disconnectNow() {
    offGuiThread([](DbsPhonebook& dbs) { dbs.Disconnect(); });
}

bool TDFDbsChk::offGuiThread(const std::function<void(DbsPhonebook&)>& step) {
    const QList<QPushButton*> buttons{ButConnect, ButDisconnect, ButSuchen};
    for (QPushButton* b : buttons)
        b->setEnabled(false);
    const QPointer<TDFDbsChk> alive(this);
    const bool ended = m_dbs->run(step, DbsPhonebook::OpenTimeoutMs + DbsPhonebook::QueryTimeoutMs);
    if (!alive)
        return false;
    for (QPushButton* b : buttons)
        b->setEnabled(true);
    return ended;
}

TDFDbsChk* TDFDbsChk::shown() {
    return g_shown && g_shown->isVisible() ? g_shown.data() : nullptr;
}

CheckLog TDFDbsChk::log() const {
    return memoLog(DbsMemoResult);
}

void TDFDbsChk::connectNow() {
    const DbsSettings s = m_current();
    int rc = 0;
    if (offGuiThread([&](DbsPhonebook& dbs) { rc = dbs.Connect(s); }) && rc != 0)
        failedToConnect(s);
}

void TDFDbsChk::search() {
    const DbsSettings s = m_current();
    if (!s.sql.contains(QLatin1String(":SearchString"))) {
        error(QStringLiteral("Parameter ':SearchString' fehlt in SQL!"));
        return;
    }
    const std::optional<QString> text =
        prompter().inputText(QStringLiteral("DBS Suche"), QStringLiteral("Suche nach: "), {});
    if (!text || text->isEmpty())
        return;
    // connected first, so that a log-in dialog does not count towards the statement's time
    int rc = 0;
    if (!isConnected()) {
        if (!offGuiThread([&](DbsPhonebook& dbs) { rc = dbs.Connect(s); }))
            return;
        if (rc != 0) {
            failedToConnect(s);
            return;
        }
    }
    std::optional<QString> engineError;
    if (!offGuiThread([&](DbsPhonebook& dbs) {
            try {
                rc = dbs.Search(s, *text);
            } catch (const Error& e) {
                engineError = e.message();
            }
        }))
        return;
    DbsPhonebook& dbs = m_dbs->phonebook();
    if (m_dbs->timedOut()) {
        // a server's connection was shut to end the statement
        disconnectNow();
        throw Error(DbsPhonebook::queryTimeout());
    }
    if (engineError)
        throw Error(*engineError);
    if (rc != 0) {
        failedToConnect(s);
        return;
    }
    const SourceAnswer answer = dbs.takeAnswer();
    DbsPhonebook::appendTo(m_hits, s, answer);
    for (const QString& note : answer.notes)
        DbsMemoResult->appendPlainText(QStringLiteral(" Hinweis: ") + note);
    showRows(dbs.lastRows());
}

void TDFDbsChk::failedToConnect(const DbsSettings& s) {
    error(QStringLiteral("Verbindungsaufbau %1 gescheitert!\n%2")
              .arg(s.connectionName, m_dbs->phonebook().lastError()));
}

void TDFDbsChk::showRows(const QList<QSqlRecord>& rows) {
    GridView->clear();
    GridView->setRowCount(int(rows.size()));
    GridView->setColumnCount(rows.isEmpty() ? 0 : rows.first().count());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].count(); ++c) {
            if (r == 0)
                GridView->setHorizontalHeaderItem(c, new QTableWidgetItem(rows[r].fieldName(c)));
            GridView->setItem(r, c, new QTableWidgetItem(rows[r].value(c).toString()));
        }
    GridView->horizontalHeader()->setStretchLastSection(true);
}

} // namespace qvn
