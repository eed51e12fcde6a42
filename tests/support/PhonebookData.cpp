/*
 * Puts contacts and journal rows into the test database and plays the outside phonebooks. A search
 * only queues a timer; its callback lets searchSources() write the hits to Memory.Phonebook and
 * then reports. The counter generation ties this to stopOutsideSearch(): once it has moved on, a
 * queued callback does nothing. Import and open requests are handled at once and noted in the
 * public fields.
 */
#include "PhonebookData.h"

#include "data/ContactStore.h"
#include "data/TDMDbIsam.h"

#include <QDateTime>
#include <QTimer>

namespace qvn::test {

int addContact(TDMDbIsam& dm, const QVariantMap& fields) {
    ContactStore store(dm.Database());
    QSqlRecord contact = store.blank();
    // QSqlRecord ignores a key that names no field, so a misspelt one is lost without an error.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        contact.setValue(it.key(), it.value());
    return store.save(contact);
}

void addCall(TDMDbIsam& dm, const QString& richtung, const QString& callerId,
             const QString& calledId, const QString& name) {
    // Serves as the id and as the row's age in seconds: the first row gets 1001 and lies 1001
    // seconds back, the next 1002. Rows added in quick succession are therefore each older than
    // the one before.
    static int callId = 1000;
    ++callId;
    dm.Database().exec(
        QStringLiteral("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, Name, "
                       "Richtung) VALUES (:Zeitpunkt, :CallID, :CallID, :CallerID, :CalledID, "
                       ":Name, :Richtung)"),
        {{QStringLiteral("Zeitpunkt"), QDateTime::currentDateTime().addSecs(-callId)},
         {QStringLiteral("CallID"), callId},
         {QStringLiteral("CallerID"), callerId},
         {QStringLiteral("CalledID"), calledId},
         {QStringLiteral("Name"), name},
         {QStringLiteral("Richtung"), richtung}});
}

PhonebookSourceFailures FakeConnectors::searchSources(const QStringList& sources,
                                                      const QString& text) {
    PhonebookSourceFailures failures;
    for (const QString& source : sources) {
        // A failing source writes no row, and the sources after it are still searched.
        if (failing.contains(source)) {
            failures << PhonebookSourceFailure{source, QStringLiteral("keine Verbindung")};
            continue;
        }
        db.exec(QStringLiteral("INSERT INTO Memory.Phonebook (Source, Name, Arbeit) "
                               "VALUES (:Source, :Name, :Arbeit)"),
                {{QStringLiteral("Source"), source},
                 {QStringLiteral("Name"), source},
                 {QStringLiteral("Arbeit"), text}});
    }
    return failures;
}

void FakeConnectors::SearchOutsidePhonebooks(const QString& text, PhonebookSearchReport report) {
    const int mine = ++generation;
    QTimer::singleShot(0, [this, mine, text, report] {
        // If a second search raises generation from 1 to 2 before this runs, the first one's
        // callback stops here, with no rows written and no report made.
        if (mine != generation)
            return;
        PhonebookSearchOutcome outcome;
        outcome.failures = searchSources(ldap + dbs, text);
        // The hits are already in the table when either callback runs.
        if (report.progressed)
            report.progressed();
        if (report.finished)
            report.finished(outcome);
    });
}

void FakeConnectors::ImportOutlookProfiles(ImportDone done, ImportProgress progress) {
    ++imports;
    for (const int percent : importProgress)
        if (progress)
            progress(percent);
    // Called before the import returns, unlike the search report, and without a check, so done
    // must be set.
    done(importFailures);
}

void FakeConnectors::OpenContactInOutlook(const QString& entryId) {
    opened << entryId;
}

} // namespace qvn::test
