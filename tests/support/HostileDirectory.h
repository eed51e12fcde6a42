#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace qvn::test {

// A directory server on 127.0.0.1 that misbehaves as told, on a thread of its own (so it
// answers while the test waits on a process): it accepts and never says a word (also not to
// a TLS handshake), or it accepts every bind and answers a search with `entries` entries whose
// `sn` is "Name<n>" padded with "x" to `valueBytes`, or never answers the search at all.
class HostileDirectory {
public:
    enum class Behaviour { Silent, Entries, SearchNeverAnswered };

    explicit HostileDirectory(Behaviour behaviour, int entries = 0, int valueBytes = 0);
    ~HostileDirectory();
    HostileDirectory(const HostileDirectory&) = delete;
    HostileDirectory& operator=(const HostileDirectory&) = delete;

    int port() const { return m_port; }
    // The entries sent so far (a client that stops reading stops the server too).
    int entriesSent() const { return m_sent; }

private:
    void serve();
    void talk(int fd);

    Behaviour m_behaviour;
    int m_entries;
    int m_valueBytes;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sent{0};
    std::vector<int> m_clients;
    std::thread m_thread;
};

} // namespace qvn::test
