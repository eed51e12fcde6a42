/*
 * Takes one address-book profile through reading, staging in Memory.KontakteM and merging into the
 * contacts, either button by button or as a whole for callers of importCurrentProfile(). A reading
 * starts in connectProfile() and ends in connectionEnded(), reached directly when the start is
 * refused and otherwise through readingEnded and onConnected(). Callers wait in m_importDone, and
 * whether that list is empty also decides if the merge follows by itself. Closing the window stops
 * the reading first, then empties the view and drops the table.
 */
#include "phonebooks/addressbook/TDFOutlookChk.h"

#include "base/Prompter.h"
#include "data/ContactSearchIndex.h"
#include "data/DbConnection.h"
#include "widgets/Controls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

namespace qvn {

namespace {
// Set in showEvent() and cleared in hideEvent(); the QPointer also falls back to null if the
// window is destroyed.
QPointer<TDFOutlookChk> shownWindow;
} // namespace

TDFOutlookChk* TDFOutlookChk::shown() {
    return shownWindow;
}

// The log's lambda writes to OutlookMemoResult, which is created only in the body, so nothing may
// log before that. m_import holds on to the adapter and the log and is therefore declared after
// both.
TDFOutlookChk::TDFOutlookChk(DbConnection& journal, std::function<OutlookProfile()> current,
                             QWidget* parent)
    : QDialog(parent)
    , m_journal(journal)
    , m_current(std::move(current))
    , m_log([this](const QString& line) { OutlookMemoResult->appendPlainText(line); })
    , m_import(journal, m_adapter, m_log)
    , m_view(new QSqlQueryModel(this)) {
    setObjectName(QStringLiteral("TDFOutlookChk"));
    setWindowTitle(QStringLiteral("Outlook-Verbindung prüfen"));
    PCResult = new QTabWidget(this);
    PCResult->setObjectName(QStringLiteral("PCResult"));
    OutlookMemoResult = new QPlainTextEdit(PCResult);
    OutlookMemoResult->setObjectName(QStringLiteral("OutlookMemoResult"));
    OutlookMemoResult->setReadOnly(true);
    GridKontakteM = new QTableView(PCResult);
    GridKontakteM->setObjectName(QStringLiteral("GridKontakteM"));
    GridKontakteM->setModel(m_view);
    PCResult->addTab(OutlookMemoResult, QStringLiteral("Result"));
    PCResult->addTab(GridKontakteM, QStringLiteral("View"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    LabDauer = controls::label(this, QString());
    LabDauer->setObjectName(QStringLiteral("LabDauer"));
    CBStopOnError =
        controls::check(this, "CBStopOnError", QStringLiteral("Im Fehlerfall anhalten"));

    const auto button = [this](const char* name, const QString& caption, auto action) {
        QPushButton* b = controls::button(this, name, caption);
        connect(b, &QPushButton::clicked, this, [action] { guarded(action); });
        return b;
    };
    ButConnect = button("ButConnect", QStringLiteral("Connect"), [this] { connectProfile(); });
    ButDisconnect = button("ButDisconnect", QStringLiteral("Disconnect"),
                           [this] { m_adapter.setActive(false); });
    ButCreateTable = button("ButCreateTable", QStringLiteral("CreateTable"),
                            [this] { m_import.CreateKontakteM(); });
    ButOpenTable = button("ButOpenTable", QStringLiteral("OpenTable"), [this] { openTable(); });
    ButCloseTable = button("ButCloseTable", QStringLiteral("CloseTable"), [this] { closeTable(); });
    ButUpdMod0 = button("ButUpdMod0", QStringLiteral("Upd_Mod0"), [this] { update(0); });
    ButUpdMod1 = button("ButUpdMod1", QStringLiteral("Upd_Mod1"), [this] { update(1); });
    ButSchliessen = controls::button(this, "ButSchliessen", QStringLiteral("Schliessen"));
    connect(ButSchliessen, &QPushButton::clicked, this, &QDialog::close);
    // Connected after both addTab() calls, so the change of page they cause does not reach this
    // handler. Entering the table's page queries KontakteM afresh; leaving it empties the model.
    connect(PCResult, &QTabWidget::currentChanged, this, [this](int index) {
        guarded([this, index] {
            if (PCResult->widget(index) == GridKontakteM)
                openTable();
            else
                closeTable();
        });
    });
    connect(&m_import, &AddressBookImport::progress, this, &TDFOutlookChk::showProgress);
    connect(&m_import, &AddressBookImport::readingEnded, this, &TDFOutlookChk::onConnected);
    // Each delivery restarts the clock and the highest percentage, otherwise a second reading
    // would leave LabDauer unchanged until it passed the first one's maximum.
    connect(&m_adapter, &THkOutlookAdapter::OnDataBegin, this, [this] {
        m_started.start();
        m_highest = 0;
    });
    connect(&m_adapter, &THkOutlookAdapter::OnError, this, &TDFOutlookChk::onError);

    auto* buttons = new QGridLayout;
    const QList<QPushButton*> all{ButConnect,    ButDisconnect, ButCreateTable, ButOpenTable,
                                  ButCloseTable, ButUpdMod0,    ButUpdMod1};
    // Four buttons to a row: index 4, ButCloseTable, lands in row 1, column 0.
    for (int i = 0; i < all.size(); ++i)
        buttons->addWidget(all[i], i / 4, i % 4);
    auto* status = new QHBoxLayout;
    status->addWidget(ProgressBar, 1);
    status->addWidget(controls::label(this, QStringLiteral("Dauer:")));
    status->addWidget(LabDauer);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CBStopOnError);
    bottom->addStretch();
    bottom->addWidget(ButSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(PCResult, 1);
    layout->addLayout(status);
    layout->addLayout(bottom);
    resize(560, 600);
}

void TDFOutlookChk::importCurrentProfile(PhonebookConnectors::ImportDone done,
                                         PhonebookConnectors::ImportProgress progress) {
    // Must be taken before the new caller is appended, because a non-empty list is what marks a
    // run in progress. A second caller only joins the list and is answered by the same merge.
    const bool running = !m_importDone.isEmpty();
    m_importDone << std::move(done);
    if (progress)
        m_importProgress << std::move(progress);
    if (!running)
        connectProfile();
}

// Keeps a copy of the profile so that the name and import mode used at the end are those the
// reading began with. A nonzero code ends the attempt here; after zero the end arrives through
// onConnected().
void TDFOutlookChk::connectProfile() {
    m_connecting = m_current();
    const int rc = m_import.ConnectOutlookProfile(m_connecting);
    if (rc != 0)
        connectionEnded(AddressBookImport::connectFailure(rc));
}

// A failure must carry some text, since connectionEnded() takes an empty string for success; hence
// the general message when the import has no error of its own.
void TDFOutlookChk::onConnected(int result) {
    if (result == 0)
        connectionEnded(QString());
    else
        connectionEnded(m_import.lastError().isEmpty()
                            ? QStringLiteral("Das Adressbuch konnte nicht gelesen werden")
                            : m_import.lastError());
}

void TDFOutlookChk::connectionEnded(const QString& failure) {
    if (!failure.isEmpty())
        error(QStringLiteral("Verbindungsaufbau %1 gescheitert!").arg(m_connecting.connectionName));
    // A connection made with the button stops here, and merging is left to the two Upd_Mod
    // buttons.
    if (m_importDone.isEmpty())
        return;
    PhonebookSourceFailures failures;
    if (!failure.isEmpty())
        failures.append({m_connecting.connectionName, failure});
    else
        try {
            // An exception from the merge becomes an entry in failures, so the waiting callers
            // still get their answer.
            update(m_connecting.modusImport);
        } catch (const std::exception& e) {
            failures.append({m_connecting.connectionName, QString::fromUtf8(e.what())});
        }
    // std::exchange() empties m_importDone before the first callback runs, so a callback that asks
    // for another import starts a new run instead of joining the finished one, and the loop walks
    // a list nobody changes.
    m_importProgress.clear();
    for (const PhonebookConnectors::ImportDone& done : std::exchange(m_importDone, {}))
        done(failures);
}

// The view lets go of its query before the merge starts. If the merge throws, the search index is
// not compacted.
void TDFOutlookChk::update(int mode) {
    closeTable();
    m_import.UpdateTabKontakte(m_current(), mode);
    contactsearch::compact(m_journal);
}

void TDFOutlookChk::openTable() {
    if (!m_import.kontakteMExists())
        return;
    m_view->setQuery(QStringLiteral("SELECT * FROM Memory.KontakteM"), m_journal.database());
}

void TDFOutlookChk::closeTable() {
    m_view->clear();
}

// The bar and the callers get each report, the duration only a rise: after 2, 2, 3 the label has
// been set twice. 1500 ms reads as 00:00:01.500.
void TDFOutlookChk::showProgress(int percent) {
    ProgressBar->setValue(percent);
    for (const PhonebookConnectors::ImportProgress& p : m_importProgress)
        p(percent);
    if (percent <= m_highest)
        return;
    m_highest = percent;
    LabDauer->setText(QTime::fromMSecsSinceStartOfDay(int(m_started.elapsed()))
                          .toString(QStringLiteral("HH:mm:ss.zzz")));
}

void TDFOutlookChk::onError(const QString& text) {
    if (isVisible() && CBStopOnError->isChecked())
        error(text);
}

void TDFOutlookChk::showEvent(QShowEvent* event) {
    shownWindow = this;
    QDialog::showEvent(event);
}

// The comparison keeps a window that hides late from clearing the entry of another one shown
// since.
void TDFOutlookChk::hideEvent(QHideEvent* event) {
    if (shownWindow == this)
        shownWindow = nullptr;
    QDialog::hideEvent(event);
}

void TDFOutlookChk::closeEvent(QCloseEvent* event) {
    // a reading still waiting for its server ends now, and tells its callers
    m_adapter.setActive(false);
    // The model is emptied before the drop so that no query of the view is still open on
    // KontakteM.
    closeTable();
    guarded([this] { m_import.dropKontakteM(); });
    QDialog::closeEvent(event);
}

} // namespace qvn
