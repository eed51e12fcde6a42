/*
 * Searches the phonebooks from the command line and prints hits to one stream and failures to
 * another. runSearchCommand opens the stored databases and hands them to printPhonebookSearch,
 * which starts the search, waits for its finished callback and reads the hits back from the
 * journal connection. Exit codes are 0, 2 and 3.
 */
#include "app/SearchCommand.h"

#include "app/CredentialSecrets.h"
#include "app/CredentialStore.h"
#include "app/SettingsStores.h"
#include "base/AppPaths.h"
#include "base/Error.h"
#include "data/DbConnection.h"
#include "data/PhonebookSearch.h"
#include "phonebooks/OutsidePhonebooks.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

namespace qvn {

int printPhonebookSearch(DbConnection& journal, const QString& text,
                         PhonebookConnectors* connectors, QTextStream& out, QTextStream& err) {
    // every source ends at its own deadline: the loop ends when the last one has
    PhonebookSearchOutcome outcome;
    // The callback may already run inside search. Its quit would then come before exec and have no
    // effect, and the loop would wait without end, so this flag skips it.
    bool finished = false;
    QEventLoop loop;
    PhonebookSearchReport report;
    report.finished = [&](const PhonebookSearchOutcome& o) {
        outcome = o;
        finished = true;
        loop.quit();
    };
    phonebook::search(journal, text, connectors, std::move(report));
    if (!finished)
        loop.exec();
    const PhonebookSourceFailures& failures = outcome.failures;
    // Empty fields keep their tabs: a hit with only source and name still gives eight columns.
    for (const phonebook::Hit& h : phonebook::hitsBySource(journal))
        out << QStringList{h.source, h.name,   h.vorname, h.arbeit,
                           h.mobil,  h.privat, h.anrede,  h.titel}
                   .join(QLatin1Char('\t'))
            << '\n';
    out.flush();
    for (const PhonebookSourceFailure& f : failures)
        err << "quorvin: " << f.headline()
            << (f.reason.isEmpty() ? QString() : QStringLiteral(" (") + f.reason + u')') << '\n';
    for (const QString& note : std::as_const(outcome.notes))
        err << "quorvin: Hinweis: " << note << '\n';
    err.flush();
    // Hits are printed even when a source failed, so 3 means a partial result.
    return failures.isEmpty() ? 0 : 3;
}

int runSearchCommand(const QString& text) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        SettingsStores stores;
        const QString file = QDir(stores.storedDataDir()).filePath(QStringLiteral("DbQVN.sqlite"));
        // opening would make an empty database where there is none
        if (!QFileInfo::exists(file)) {
            err << "quorvin: keine Datenbank in " << QDir::toNativeSeparators(file) << '\n';
            return 2;
        }
        DbConnection memory(QStringLiteral("Memory"));
        memory.openMemory();
        DbConnection journal(QStringLiteral("DbQVN"));
        journal.openFile(file);
        // the stored connections, with their passwords from the credential store; a server
        // that asks for a log-in fails here, there is nobody to ask
        const QString connections =
            QDir(paths::programDataDir()).filePath(QStringLiteral("DbProgramData.sqlite"));
        // Without the connections file the null connectors leave out the outside phonebooks.
        if (!QFileInfo::exists(connections))
            return printPhonebookSearch(journal, text, nullptr, out, err);
        DbConnection programData(QStringLiteral("DbProgramData"));
        programData.openFile(connections);
        KeychainCredentialStore credentials;
        CredentialSecrets secrets(credentials);
        // Declared last, so it is destroyed before the connections and secrets it was given.
        OutsidePhonebooks outside(programData, journal, memory, &secrets);
        return printPhonebookSearch(journal, text, &outside, out, err);
    } catch (const Error& e) {
        // An Error from opening or searching shares code 2 with the missing database.
        err << "quorvin: " << e.message() << '\n';
        return 2;
    }
}

} // namespace qvn
