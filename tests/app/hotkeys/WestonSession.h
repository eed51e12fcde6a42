#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace qvn::test {

// A Wayland compositor of the test's own: weston on the X server the test runs under (the
// headless backend of weston 10 has no seat, and without one no client can set or read a
// selection). Its socket lives in the test's runtime folder.
class WestonSession {
public:
    WestonSession();
    ~WestonSession();

    // False when weston did not come up; then `problem()` says why.
    bool start();
    QString problem() const { return m_problem; }
    // The environment of a program of this session: Wayland display, session type "wayland".
    QProcessEnvironment environment() const;
    // Runs a client of the session to its end (at most 10 s); its exit code, -1 when it hung.
    int runClient(const QString& program, const QStringList& arguments) const;

private:
    QProcess m_weston;
    QString m_socket;
    QString m_problem;
};

} // namespace qvn::test
