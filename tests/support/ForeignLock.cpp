/*
 * Drives a sqlite3 child process through its standard input: take() opens the transaction and
 * waits for a marker text, release() commits and quits.
 */
#include "ForeignLock.h"

#include <QTest>

namespace qvn::test {

bool ForeignLock::take(const QString& file, const QString& insert) {
    m_sqlite3.start(QStringLiteral("sqlite3"), {file});
    if (!m_sqlite3.waitForStarted())
        return false;
    m_sqlite3.write("BEGIN EXCLUSIVE;\n" + insert.toUtf8() + "\n.print gesperrt\n");
    // Output can arrive in pieces, so it is gathered across polls until the marker is whole.
    QByteArray said;
    return QTest::qWaitFor([&] {
        said += m_sqlite3.readAllStandardOutput();
        return said.contains("gesperrt");
    });
}

bool ForeignLock::release() {
    m_sqlite3.write("COMMIT;\n.quit\n");
    return m_sqlite3.waitForFinished() && m_sqlite3.exitCode() == 0;
}

} // namespace qvn::test
