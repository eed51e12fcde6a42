#include "data/TDMDbIsam.h"

#include "base/AppPaths.h"
#include "base/Error.h"
#include "base/Prompter.h"
#include "data/ContactRules.h"
#include "data/DataLog.h"
#include "data/DataSettings.h"
#include "data/JournalSearchIndex.h"
#include "data/JournalSql.h"
#include "data/LiveTable.h"
#include "data/RetentionSetting.h"
#include "data/SchemaUpgrade.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQueryModel>
#include <QTimer>
#include <QUuid>

namespace qvn {

namespace {

QTimer* oneShotTimer(QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(1000);
    return timer;
}

QString fileIn(const QString& folder, const QString& fileName) {
    return QDir(folder).absoluteFilePath(fileName);
}

} // namespace

TDMDbIsam::TDMDbIsam(QObject* parent)
    : CallJournal(parent)
    , TimAutoLogIn(oneShotTimer(this))
    , TimReadAfterDatabaseOpen(oneShotTimer(this))
    , TimJournalRetry(oneShotTimer(this))
    , database(std::make_unique<DbConnection>(QStringLiteral("DbQVN")))
    , databasePD(std::make_unique<DbConnection>(QStringLiteral("DbProgramData")))
    , memory(std::make_unique<DbConnection>(QStringLiteral("Memory")))
    , viewDatabase(std::make_unique<DbConnection>(QStringLiteral("DbQVN")))
    , callLogViewRefresh(new QTimer(this))
    , indexBuilder(new SearchIndexBuilder(this))
    , sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    connect(indexBuilder, &SearchIndexBuilder::progressed, this, [this](int percent) {
        indexPercent = percent < 100 ? percent : -1;
        Q_EMIT searchIndexProgressed();
    });
    connect(indexBuilder, &SearchIndexBuilder::ended, this, [this](bool) {
        indexPercent = -1;
        Q_EMIT searchIndexProgressed();
    });
    callLogViewRefresh->setSingleShot(true);
    callLogViewRefresh->setInterval(0);
    connect(callLogViewRefresh, &QTimer::timeout, this,
            [this] { guarded([this] { refreshCallLogView(); }); });
    // the log-in timer has no handler of its own: errors reach the standard exception display
    connect(TimAutoLogIn, &QTimer::timeout, this, [this] {
        if (!guarded([this] { TimAutoLogInTimer(); }))
            openingFailed();
    });
    connect(TimReadAfterDatabaseOpen, &QTimer::timeout, this, [this] {
        if (!guarded([this] { TimReadAfterDatabaseOpenTimer(); }))
            openingFailed();
    });
    TimJournalRetry->setInterval(2000);
    connect(TimJournalRetry, &QTimer::timeout, this,
            [this] { guarded([this] { retryJournal(); }); });
}

TDMDbIsam::~TDMDbIsam() {
    shutdown();
}

void TDMDbIsam::setSettings(const DataSettings* s) {
    settings = s;
}

void TDMDbIsam::startLogIn() {
    TimAutoLogIn->start();
}

bool TDMDbIsam::isConnected() const {
    return database->isOpen();
}

bool TDMDbIsam::isJournalOpen() const {
    return tablesPrepared && isConnected();
}

QString TDMDbIsam::unknownDurationMark() {
    return QStringLiteral("unbekannt");
}

// An empty stored folder would put a new journal into whatever the working folder is: the
// default data folder is taken instead, and the user told where the journal is. A folder that
// does not exist (yet) is made, as the program-data folder is.
QString TDMDbIsam::dataFolder(QString* defaultFolderHint) const {
    const bool stored = !DataDir.trimmed().isEmpty();
    const QString folder = stored ? DataDir : paths::defaultUserDataDir();
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                        .arg(QDir::toNativeSeparators(folder)));
    if (!stored)
        *defaultFolderHint =
            QStringLiteral("Es ist kein Datenverzeichnis eingestellt. Anrufjournal und Kontakte "
                           "liegen im Standardverzeichnis %1.\n\nEin anderes Verzeichnis wählen "
                           "Sie in den Einstellungen auf der Seite \"Database\".")
                .arg(QDir::toNativeSeparators(folder));
    return folder;
}

void TDMDbIsam::TimAutoLogInTimer() {
    logIn(false);
}

void TDMDbIsam::logIn(bool quiet) {
    TimAutoLogIn->stop();
    TimReadAfterDatabaseOpen->stop();
    closeAll();
    shutDown = false;
    preparationAnnounced = false;
    try {
        memory->openMemory();
    } catch (const Error& e) {
        // the session did not start: nothing is shown, nothing opened
        qCWarning(lcData).noquote() << "the memory database does not open:" << e.message();
        return;
    }
    // until the journal is open the retry timer tries again; the calls are kept meanwhile
    TimJournalRetry->start();
    QString defaultFolderHint;
    const QString dataFile = fileIn(dataFolder(&defaultFolderHint), QStringLiteral("DbQVN.sqlite"));
    qCDebug(lcData).noquote() << "opening the journal" << dataFile;
    try {
        database->openFile(dataFile, true, 0);
        database->waitForIndexBuilds();
    } catch (const std::exception& e) {
        qCDebug(lcData).noquote() << "the journal does not open:" << e.what();
        // the file stays as it is: a damaged journal is the user's to keep or repair
        if (quiet)
            throw;
        throw Error(JournalErrorNotice::openText(dataFile, e));
    }
    // the shared folder may have been removed since it was chosen: it is made again
    const QString programData = ProgramDataDir.isEmpty() ? paths::programDataDir() : ProgramDataDir;
    QDir().mkpath(programData);
    qCDebug(lcData).noquote() << "opening the program data in" << programData;
    databasePD->openFile(fileIn(programData, QStringLiteral("DbProgramData.sqlite")));
    if (!isConnected()) {
        qCDebug(lcData) << "a database is not open after opening";
        error(QStringLiteral("Datenbank konnte nicht geöffnet werden!"));
        return;
    }
    TimReadAfterDatabaseOpen->start();
    // told once the opening is under way: the journal does not wait for the box to be closed
    if (!defaultFolderHint.isEmpty())
        hint(defaultFolderHint);
}

void TDMDbIsam::TimReadAfterDatabaseOpenTimer() {
    TimReadAfterDatabaseOpen->stop();
    prepareJournal();
    preparationAnnounced = true;
    Q_EMIT preparationFinished();
    openViews();
    buildSearchIndexes();
}

void TDMDbIsam::prepareJournal() {
    qCDebug(lcData) << "preparing the tables";
    contactKeysAdded = schema::prepareTables(*database, *databasePD).contactKeysAdded;
    qCDebug(lcData) << "tables prepared; contact keys added:" << contactKeysAdded;
    closeAbandonedCalls();
    tablesPrepared = true;
    openFailed = false;
    lastFailure = JournalErrorNotice::Cause::None;
    purgeOldCalls();
    // the calls kept while the journal was closed come first
    storeKeptWrites();
    tellJournalState();
}

void TDMDbIsam::buildSearchIndexes() {
    const journalsearch::BuildState state = journalsearch::buildState(*database);
    if (!state.running)
        return;
    indexPercent = state.percent();
    Q_EMIT searchIndexProgressed();
    indexBuilder->start(database->filePath());
}

void TDMDbIsam::purgeOldCalls() {
    const int days = settings ? retentionDays(settings->retentionDaysText()) : 0;
    if (days > 0)
        database->exec(journalsql::retentionPurge(), {{QStringLiteral("AnzahlTage"), days}});
}

// Before any call of this run is written: the journal shows every call that happened, also
// those whose end an earlier run did not see. Rows of this run stay open across a re-opening.
void TDMDbIsam::closeAbandonedCalls() {
    database->exec(journalsql::closeAbandonedCalls(),
                   {{QStringLiteral("Sitzung"), sessionId},
                    {QStringLiteral("Vermerk"), unknownDurationMark()}});
}

void TDMDbIsam::openViews() {
    if (!callLogView) {
        viewDatabase->openFile(database->filePath(), false);
        callLogView = std::make_unique<QSqlQueryModel>();
        refreshCallLogView();
    }
    if (!tabKontakte) {
        tabKontakte = std::make_unique<LiveTable>(QStringLiteral("Kontakte"), database->database());
        tabKontakte->beforePost = applyContactSaveRule;
    }
    if (!tabOutlook) {
        tabOutlook =
            std::make_unique<LiveTable>(QStringLiteral("QVNOutlook"), databasePD->database());
        tabOutlook->afterDelete = [this] {
            DeleteOutlookProfileContacts();
        };
    }
}

void TDMDbIsam::closeViews() {
    callLogView.reset();
    viewDatabase->close();
    tabKontakte.reset();
    tabOutlook.reset();
}

void TDMDbIsam::refreshCallLogView() {
    if (!callLogView)
        return;
    callLogView->setQuery(QSqlQuery(journalsql::callLogView(), viewDatabase->database()));
    if (callLogView->lastError().isValid())
        throw Error(engineErrorText(callLogView->lastError()));
}

void TDMDbIsam::shutdown() {
    shutDown = true;
    closeAll();
}

void TDMDbIsam::closeAll() {
    qCDebug(lcData) << "closing the databases";
    TimJournalRetry->stop();
    indexBuilder->stop();
    tablesPrepared = false;
    closeViews();
    databasePD->close();
    database->close();
    memory->close();
    tellJournalState();
}

} // namespace qvn
