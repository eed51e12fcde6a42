#include "phonebooks/extdb/TDFDbsChk.h"

#include "base/Prompter.h"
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
    , m_hits(memory)
    , m_dbs(CheckLog([this](const QString& line) { DbsMemoResult->appendPlainText(line); }),
            std::move(askLogIn)) {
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
    const CheckButtons buttons = layOutCheckWindow(this, PCResult);
    ButConnect = buttons.connect;
    ButDisconnect = buttons.disconnect;
    ButSuchen = buttons.search;
    ButSchliessen = buttons.close;
    connect(ButConnect, &QPushButton::clicked, this, [this] { guarded([this] { connectNow(); }); });
    connect(ButDisconnect, &QPushButton::clicked, this, [this] {
        GridView->clear();
        m_dbs.Disconnect();
    });
    connect(ButSuchen, &QPushButton::clicked, this, [this] { guarded([this] { search(); }); });
    g_shown = this;
}

TDFDbsChk* TDFDbsChk::shown() {
    return g_shown && g_shown->isVisible() ? g_shown.data() : nullptr;
}

CheckLog TDFDbsChk::log() const {
    return memoLog(DbsMemoResult);
}

void TDFDbsChk::connectNow() {
    const DbsSettings s = m_current();
    if (m_dbs.Connect(s) != 0)
        error(QStringLiteral("Verbindungsaufbau %1 gescheitert!\n%2")
                  .arg(s.connectionName, m_dbs.lastError()));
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
    if (m_dbs.Search(s, *text) != 0) {
        error(QStringLiteral("Verbindungsaufbau %1 gescheitert!\n%2")
                  .arg(s.connectionName, m_dbs.lastError()));
        return;
    }
    const SourceAnswer answer = m_dbs.takeAnswer();
    DbsPhonebook::appendTo(m_hits, s, answer);
    for (const QString& note : answer.notes)
        DbsMemoResult->appendPlainText(QStringLiteral(" Hinweis: ") + note);
    showRows();
}

void TDFDbsChk::showRows() {
    const QList<QSqlRecord>& rows = m_dbs.lastRows();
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
