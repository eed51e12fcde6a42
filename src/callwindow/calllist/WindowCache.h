#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <vector>

namespace qvn {

// What a window cache reports to its model. A class of its own, as a class template declares no
// signals.
class WindowCacheSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Rows read for window `window` of group `group` were stored; `rows` of them.
    void windowStored(int group, int window, int rows);
    // A read for the list failed.
    void readFailed(const QString& message);
};

// The rows of a grouped list that may be large, read in windows as the view shows them: each
// group's windows, of which only the `capacity` used last keep their rows; a dropped window is
// read again when it is shown. A view asks for rows through const calls, so a model keeps its
// cache as a mutable member and fills it from them; the reads it fills it with report through
// the cache's signals.
template <typename Row> class WindowCache : public WindowCacheSignals {
public:
    struct Window {
        QList<Row> rows;
        bool loaded = false;  // the rows are in memory
        bool reading = false; // a read of them is on its way
        quint64 lastUse = 0;
    };

    explicit WindowCache(int capacity)
        : m_capacity(capacity) {}

    // Drops every group's windows.
    void clear() {
        m_groups.clear();
        m_loaded = 0;
    }
    // Window `w` of `group`, made when it was never asked for.
    Window& window(std::size_t group, std::size_t w) {
        if (m_groups.size() <= group)
            m_groups.resize(group + 1);
        std::vector<Window>& windows = m_groups[group];
        if (windows.size() <= w)
            windows.resize(w + 1);
        return windows[w];
    }
    bool isLoaded(std::size_t group, std::size_t w) const {
        return group < m_groups.size() && w < m_groups[group].size() && m_groups[group][w].loaded;
    }
    // The rows of a window in memory, which counts as its use; null when they are not.
    const QList<Row>* use(std::size_t group, std::size_t w) {
        if (!isLoaded(group, w))
            return nullptr;
        Window& found = m_groups[group][w];
        touch(found);
        return &found.rows;
    }
    void touch(Window& window) { window.lastUse = ++m_clock; }
    // Keeps the rows read for `window`, dropping the windows used least recently beyond the
    // capacity.
    void store(Window& window, QList<Row> rows) {
        keep(window, std::move(rows));
        evict();
    }
    // Keeps rows read along with their group, before the view used any: nothing is dropped now.
    void keep(Window& window, QList<Row> rows) {
        if (!window.loaded)
            ++m_loaded;
        window.rows = std::move(rows);
        window.loaded = true;
    }
    // How many windows hold their rows.
    int loadedWindows() const { return m_loaded; }

private:
    void evict() {
        while (m_loaded > m_capacity) {
            Window* oldest = nullptr;
            for (std::vector<Window>& windows : m_groups)
                for (Window& w : windows)
                    if (w.loaded && (!oldest || w.lastUse < oldest->lastUse))
                        oldest = &w;
            oldest->rows = {};
            oldest->loaded = false;
            --m_loaded;
        }
    }

    std::vector<std::vector<Window>> m_groups; // each group's windows, in the order of its rows
    int m_capacity;
    quint64 m_clock = 0;
    int m_loaded = 0;
};

} // namespace qvn
