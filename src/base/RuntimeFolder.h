#pragma once

#include <QString>

namespace qvn {

// The per-user folder of the lock file and the hand-over socket. No other local user may own it
// or enter it, or he could receive dials or keep Quorvin from starting:
// - $XDG_RUNTIME_DIR when it is set; it must then be the user's own folder without access for
//   others (an unusable one is reported, never silently replaced);
// - else <temp>/quorvin-<uid> when it is (or is now made) the user's own 0700 folder;
// - else, when someone else made that one or opened it up, the private folder
//   <cache>/Holmbrek/runtime-<host> in the user's own cache folder.
class RuntimeFolder {
public:
    // Finds the folder, making the fallback folders when they are missing.
    static RuntimeFolder find();

    bool isUsable() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }
    // Why no folder can be used, in German for the user; empty when usable.
    QString problem() const { return m_problem; }

private:
    QString m_path;
    QString m_problem;
};

} // namespace qvn
