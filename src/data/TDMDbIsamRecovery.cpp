// The journal while it cannot be written: the writes kept meanwhile and the retries that open
// it again and store them.
#include "data/TDMDbIsam.h"

#include "data/DataLog.h"

#include <QDir>
#include <QTimer>

namespace qvn {

void TDMDbIsam::keepWrite(const QString& sql, const QVariantMap& params) {
    backlog.keep(sql, params);
    if (!shutDown)
        TimJournalRetry->start();
    tellJournalState();
}

void TDMDbIsam::storeKeptWrites() {
    if (backlog.isEmpty() || !isJournalOpen())
        return;
    bool stored = false;
    while (!backlog.isEmpty()) {
        const JournalBacklog::Write& write = backlog.oldest();
        try {
            database->exec(write.sql, write.params);
        } catch (const std::exception& e) {
            lastFailure = journalErrors.failed(database->filePath(), e);
            if (JournalErrorNotice::passes(lastFailure))
                break;
            // a write the journal refuses for good would hold up every later one
            qCDebug(lcData).noquote() << "a kept journal write is refused and dropped:" << e.what();
        }
        backlog.dropOldest();
        stored = true;
    }
    if (backlog.isEmpty()) {
        journalErrors.succeeded();
        lastFailure = JournalErrorNotice::Cause::None;
    } else if (!shutDown) {
        TimJournalRetry->start();
    }
    if (stored) {
        if (QueSelCallLog())
            callLogViewRefresh->start();
        Q_EMIT journalChanged();
    }
    tellJournalState();
}

void TDMDbIsam::retryJournal() {
    // an opening under way ends with the kept writes stored, or fails and tries again
    if (TimAutoLogIn->isActive() || TimReadAfterDatabaseOpen->isActive()) {
        TimJournalRetry->start();
        return;
    }
    using Cause = JournalErrorNotice::Cause;
    const bool openAnew = !isJournalOpen() || lastFailure == Cause::ReadOnly ||
                          lastFailure == Cause::Corrupt || lastFailure == Cause::Unreachable;
    if (openAnew)
        reopenQuietly();
    storeKeptWrites();
    if (!isJournalWorking())
        TimJournalRetry->start();
}

void TDMDbIsam::reopenQuietly() {
    try {
        // nothing is open that others use: the whole chain runs, its preparation on its timer
        if (!memory->isOpen() || !databasePD->isOpen()) {
            logIn(true);
            return;
        }
        closeViews();
        tablesPrepared = false;
        QString defaultFolderHint;
        database->openFile(
            QDir(dataFolder(&defaultFolderHint)).absoluteFilePath(QStringLiteral("DbQVN.sqlite")),
            true, 0);
        prepareJournal();
        // the late start-up runs once per opening of the data store, not again for each
        // re-opening of a journal that fails while it runs
        if (!preparationAnnounced) {
            preparationAnnounced = true;
            Q_EMIT preparationFinished();
        }
        openViews();
    } catch (const std::exception& e) {
        // told when it first failed; the next try follows
        qCDebug(lcData).noquote() << "the journal does not open again yet:" << e.what();
        TimJournalRetry->start();
        openingFailed();
    }
}

void TDMDbIsam::openingFailed() {
    openFailed = true;
    tellJournalState();
}

void TDMDbIsam::tellJournalState() {
    const bool working = isJournalWorking();
    const bool off = isJournalOff();
    if (working == toldWorking && off == toldOff)
        return;
    toldWorking = working;
    toldOff = off;
    Q_EMIT journalStateChanged();
}

} // namespace qvn
