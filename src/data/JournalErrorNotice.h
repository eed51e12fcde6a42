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

    // The cause of an SQLite primary result code (0: unknown).
    static Cause causeOf(int engineCode);
    // The message of a failed write, and of a journal database that could not be opened.
    static QString writeText(Cause cause, const QString& filePath, const QString& engineText);
    static QString openText(const QString& filePath, const std::exception& e);

    // A write failed with `e`: tells the user unless this cause was already told.
    void failed(const QString& filePath, const std::exception& e);
    void succeeded() { m_told = Cause::None; }

private:
    Cause m_told = Cause::None;
};

} // namespace qvn
