#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace qvn::hostile {

// Milliseconds of the steady clock, which every process of the host shares.
inline qint64 nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One line on the standard output, the clock first; safe from any thread.
inline void stamp(const QByteArray& line) {
    std::printf("%lld %s\n", static_cast<long long>(nowMs()), line.constData());
    std::fflush(stdout);
}

// The longest event-loop stall: a timer on the GUI thread beats every few milliseconds, a
// thread of its own sees how long the last beat is overdue, so a loop that never comes back is
// measured too (as the stall still going on).
class StallWatch : public QObject {
public:
    static constexpr int BeatMs = 5;

    StallWatch() {
        m_lastBeat = nowMs();
        m_beat.setTimerType(Qt::PreciseTimer);
        connect(&m_beat, &QTimer::timeout, this, [this] { m_lastBeat = nowMs(); });
        m_beat.start(BeatMs);
        m_watch = std::thread([this] {
            while (!m_stop) {
                const qint64 late = overdue();
                qint64 longest = m_longest;
                while (late > longest && !m_longest.compare_exchange_weak(longest, late)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~StallWatch() override {
        m_stop = true;
        m_watch.join();
    }
    // The longest stall since the last reset and the one going on now, in milliseconds.
    std::pair<qint64, qint64> read() const { return {m_longest.load(), overdue()}; }
    void reset() { m_longest = 0; }

private:
    qint64 overdue() const { return std::max<qint64>(0, nowMs() - m_lastBeat - BeatMs); }

    QTimer m_beat;
    std::atomic<qint64> m_lastBeat{0};
    std::atomic<qint64> m_longest{0};
    std::atomic<bool> m_stop{false};
    std::thread m_watch;
};

} // namespace qvn::hostile
