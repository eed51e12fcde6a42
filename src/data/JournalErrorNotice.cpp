/*
 * Turns a failed open or write of the journal database into a cause and a German message for the
 * user. An exception is first reduced to a Cause by its SQLite code and errno; describe() then
 * joins headline, file path, advice for that cause and the engine's own text. For a corrupt file
 * the copy is made before the text is composed, because the text names its path. Only failed()
 * uses the object's state, the cause last told; the other functions are static or local.
 */
#include "data/JournalErrorNotice.h"

#include "base/Error.h"
#include "base/Prompter.h"
#include "data/DamagedFileCopy.h"
#include "data/DbConnection.h"

#include <QDir>
#include <cerrno>
#include <sqlite3.h>

namespace qvn {

namespace {
QString advice(JournalErrorNotice::Cause cause) {
    using Cause = JournalErrorNotice::Cause;
    // There is no default label, so a compiler that checks enum switches can point out a cause
    // added without its own text; the return below the switch serves the rest.
    switch (cause) {
    case Cause::Locked:
        return QStringLiteral("Die Datei ist von einem anderen Programm gesperrt. Quorvin schreibt "
                              "das Journal weiter, sobald die Sperre aufgehoben ist.");
    case Cause::Full:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei. Bitte schaffen Sie "
                              "Platz; Quorvin schreibt das Journal dann weiter.");
    case Cause::ReadOnly:
        return QStringLiteral("Die Datei kann nicht geschrieben werden (schreibgeschützt oder "
                              "fehlende Rechte). Bitte prüfen Sie die Zugriffsrechte der Datei "
                              "und ihres Ordners.");
    case Cause::Corrupt:
        break; // told with the copy, see corruptAdvice()
    case Cause::Unreachable:
        return QStringLiteral("Die Datei oder ihr Ordner ist nicht erreichbar. Bitte prüfen Sie "
                              "den Datenträger oder die Netzwerkverbindung.");
    case Cause::None:
    case Cause::Other:
        break;
    }
    return QStringLiteral("Bitte prüfen Sie die Datei und die Einstellungen auf der Seite "
                          "\"Database\".");
}

// A damaged file is copied before Quorvin goes on, so that nothing it does later can change
// what a repair would start from.
QString corruptAdvice(const QString& copy) {
    // An empty path is read as "no copy was made". Calling writeText() for Corrupt without its
    // `copy` argument therefore tells the user that copying failed.
    if (copy.isEmpty())
        return QStringLiteral("Die Datei ist beschädigt. Eine Kopie konnte nicht angelegt werden: "
                              "Bitte beenden Sie Quorvin und bewahren Sie eine Kopie der Datei "
                              "auf, bevor Sie sie ersetzen oder reparieren lassen.");
    return QStringLiteral("Die Datei ist beschädigt. Eine Kopie in ihrem jetzigen Zustand liegt "
                          "unter %1. Bitte bewahren Sie die Kopie auf; Quorvin ändert sie nicht. "
                          "Die Datei selbst bleibt, bis Sie sie ersetzen oder reparieren lassen.")
        .arg(QDir::toNativeSeparators(copy));
}

QString describe(const QString& headline, JournalErrorNotice::Cause cause, const QString& filePath,
                 const QString& engineText, const QString& copy) {
    const QString what =
        cause == JournalErrorNotice::Cause::Corrupt ? corruptAdvice(copy) : advice(cause);
    // One arg() call with four strings replaces all the places in a single pass, so a "%3" inside
    // a file name or engine message stays as it is. Chained arg() calls would fill it in.
    return QStringLiteral("%1\n\nDatei: %2\n\n%3\n\nMeldung der Datenbank: %4")
        .arg(headline, QDir::toNativeSeparators(filePath), what, engineText);
}

// The copy of a damaged file; other causes leave the file alone.
QString copyIfDamaged(JournalErrorNotice::Cause cause, const QString& filePath) {
    return cause == JournalErrorNotice::Cause::Corrupt ? keepDamagedCopy(filePath) : QString();
}

QString messageOf(const std::exception& e) {
    const auto* own = dynamic_cast<const Error*>(&e);
    return own ? own->message() : QString::fromLocal8Bit(e.what());
}

} // namespace

JournalErrorNotice::Cause JournalErrorNotice::causeOf(const std::exception& e) {
    const auto* engine = dynamic_cast<const EngineError*>(&e);
    return engine ? causeOf(engine->code(), engine->systemError()) : Cause::Other;
}

bool JournalErrorNotice::passes(Cause cause) {
    return cause != Cause::Other && cause != Cause::None;
}

JournalErrorNotice::Cause JournalErrorNotice::causeOf(int engineCode, int systemError) {
    // For these two codes the errno is more telling, so it is looked at first: SQLITE_CANTOPEN
    // with EACCES gives ReadOnly, while with 0 or an errno not listed it drops to the second
    // switch and gives Unreachable. For other codes errno is ignored.
    if (engineCode == SQLITE_CANTOPEN || engineCode == SQLITE_IOERR) {
        switch (systemError) {
        case EROFS:
        case EACCES:
        case EPERM:
            return Cause::ReadOnly;
        case ENOSPC:
        case EDQUOT:
            return Cause::Full;
        default:
            break;
        }
    }
    switch (engineCode) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Cause::Locked;
    case SQLITE_FULL:
        return Cause::Full;
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return Cause::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Cause::Corrupt;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        return Cause::Unreachable;
    default:
        return Cause::Other;
    }
}

QString JournalErrorNotice::writeText(Cause cause, const QString& filePath,
                                      const QString& engineText, const QString& copy) {
    return describe(QStringLiteral("Das Anrufjournal konnte nicht geschrieben werden."), cause,
                    filePath, engineText, copy);
}

// Leaves m_told alone, being static: a later failed() with the same cause still tells the user.
QString JournalErrorNotice::openText(const QString& filePath, const std::exception& e) {
    const Cause cause = causeOf(e);
    return describe(QStringLiteral("Die Datenbank konnte nicht geöffnet werden."), cause, filePath,
                    messageOf(e), copyIfDamaged(cause, filePath));
}

JournalErrorNotice::Cause JournalErrorNotice::failed(const QString& filePath,
                                                     const std::exception& e) {
    const Cause cause = causeOf(e);
    // Only the last cause is remembered, so Locked, Locked, Full, Locked without a success in
    // between gives three messages. Returning here also spares a further copy of a damaged file.
    if (cause == m_told)
        return cause;
    // Set before error() is called, so a failure with the same cause that arrives while error()
    // runs counts as told.
    m_told = cause;
    error(writeText(cause, filePath, messageOf(e), copyIfDamaged(cause, filePath)));
    return cause;
}

} // namespace qvn
