#pragma once

#include <QString>
#include <functional>

namespace qvn {

// The log of a phonebook check window: each line is the current date and time, then a label
// that begins with a blank and its value. Without a sink (the check window is closed) nothing
// is written.
class CheckLog {
public:
    using Sink = std::function<void(const QString&)>;

    CheckLog() = default;
    explicit CheckLog(Sink sink)
        : m_sink(std::move(sink)) {}

    bool isOn() const { return bool(m_sink); }
    void line(const QString& text) const;
    // An empty line, as after a disconnection.
    void blank() const {
        if (m_sink)
            m_sink(QString());
    }
    // A password as the check window shows it: one "*" per character.
    static QString masked(const QString& password) { return QString(password.size(), u'*'); }

private:
    Sink m_sink;
};

} // namespace qvn
