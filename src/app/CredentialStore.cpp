/*
 * Stores and fetches secrets by key, either in a hash that lives as long as its object or in the
 * desktop keychain with such a hash behind it. Keychain jobs are asynchronous, so runJob() waits
 * for each in a local event loop and callers see plain synchronous calls. A failed keychain write
 * switches the object to memory for the rest of its life; until then reads ask the keychain first.
 */
#include "app/CredentialStore.h"

#include "base/Prompter.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace qvn {

namespace {
const QString Service = QStringLiteral("Quorvin");
constexpr int KeychainTimeoutMs = 5000;

// Runs a keychain job to its end; false when it failed or did not answer in time.
bool runJob(QKeychain::Job& job) {
    // The callers keep their jobs on the stack, so the job must not delete itself when it
    // finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(KeychainTimeoutMs, &loop, &QEventLoop::quit);
    job.start();
    // A job may finish within start(). The quit() has then had no running loop to end, and exec()
    // would sit out the whole timeout.
    if (!finished)
        loop.exec();
    return finished && job.error() == QKeychain::NoError;
}
} // namespace

void MemoryCredentialStore::write(const QString& key, const QString& secret) {
    if (secret.isEmpty())
        secrets.remove(key);
    else
        secrets.insert(key, secret);
}

std::optional<QString> MemoryCredentialStore::read(const QString& key) {
    const auto it = secrets.constFind(key);
    if (it == secrets.constEnd())
        return std::nullopt;
    return *it;
}

void KeychainCredentialStore::fallBack() {
    if (unavailable)
        return;
    unavailable = true;
    hint(QStringLiteral(
        "Es ist kein Passwortspeicher (Schlüsselbund) verfügbar.\n"
        "Passwörter werden nur bis zum Programmende behalten und nicht gespeichert."));
}

void KeychainCredentialStore::write(const QString& key, const QString& secret) {
    // The memory copy is written before the keychain is tried, so the secret stays readable in
    // this run even when the job fails.
    memory.write(key, secret);
    if (unavailable)
        return;
    if (secret.isEmpty()) {
        QKeychain::DeletePasswordJob job(Service);
        job.setKey(key);
        runJob(job); // nothing stored is fine too
        return;
    }
    QKeychain::WritePasswordJob job(Service);
    job.setKey(key);
    job.setTextData(secret);
    if (!runJob(job))
        fallBack();
}

std::optional<QString> KeychainCredentialStore::read(const QString& key) {
    if (!unavailable) {
        QKeychain::ReadPasswordJob job(Service);
        job.setKey(key);
        // A failed read, a missing entry included, leaves `unavailable` as it is and is answered
        // from memory.
        if (runJob(job))
            return job.textData();
    }
    return memory.read(key);
}

} // namespace qvn
