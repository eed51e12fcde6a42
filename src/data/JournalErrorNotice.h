#pragma once

#include <QString>
#include <exception>

namespace qvn {

// What the user is told when the call journal cannot be written: one message that names the
// file, the cause and what to do. A cause is told once; it is told again only after a write
// succeeded in between (the cause went away and came back), so a lasting fault does not cost a
// message for every call event. The journal itself goes on trying with every call.
class JournalErrorNotice {
public:
    enum class Cause { None, Locked, Full, ReadOnly, Corrupt, Unreachable, Other };

    // The cause of an SQLite primary result code (0: unknown). A file that cannot be opened or
    // written is told by the system's reason (`systemError`, errno) when there is one: a
    // read-only file system or missing rights, a full disk.
    static Cause causeOf(int engineCode, int systemError = 0);
    // The cause of an error an operation raised (Other for one that is not the engine's).
    static Cause causeOf(const std::exception& e);
    // Whether a write that failed for this cause can succeed later unchanged, once the cause
    // went away (a lock, a full disk, a file not writable or not reachable).
    static bool passes(Cause cause);
    // The message of a failed write; a damaged file is named with `copy`, the copy made of it.
    static QString writeText(Cause cause, const QString& filePath, const QString& engineText,
                             const QString& copy = {});
    // The message of a journal database that could not be opened. A damaged file is copied
    // beside it first (keepDamagedCopy) and the message says where the copy is.
    static QString openText(const QString& filePath, const std::exception& e);

    // A write failed with `e`: tells the user unless this cause was already told (a damaged
    // file is copied when it is told). Returns the cause.
    Cause failed(const QString& filePath, const std::exception& e);
    void succeeded() { m_told = Cause::None; }

private:
    Cause m_told = Cause::None;
};

} // namespace qvn
