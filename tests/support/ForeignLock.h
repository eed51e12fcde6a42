#pragma once

#include <QProcess>
#include <QString>

namespace qvn::test {

// Another program holding a database locked: the stock sqlite3 in an exclusive transaction,
// with the rows of `insert` written in it; they are committed by release().
class ForeignLock {
public:
    // True once sqlite3 holds the lock.
    bool take(const QString& file, const QString& insert = {});
    // Commits and ends sqlite3; true when it ended well.
    bool release();

private:
    QProcess m_sqlite3;
};

} // namespace qvn::test
