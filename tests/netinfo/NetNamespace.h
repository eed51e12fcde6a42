#pragma once

#include <QString>
#include <QStringList>

// A network namespace made for one test: `ip netns add` on construction, removed again on
// destruction. The test's main thread can enter it (the kernel's interface list, routes and
// /proc/sys/net are then the namespace's) and leaves it before it is removed.
class NetNamespace {
public:
    explicit NetNamespace(const QString& name);
    ~NetNamespace();
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    // Empty when made; else why not (not root, no `ip`).
    QString problem() const { return m_problem; }
    // Runs `ip -n <name> <args>`; false (and the reason in problem()) when it fails.
    bool ip(const QStringList& args);
    bool enter();
    void leave();

private:
    QString m_name;
    QString m_problem;
    int m_home = -1; // the namespace the thread came from, while inside
};
