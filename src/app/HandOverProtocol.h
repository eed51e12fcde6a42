#pragma once

#include <QByteArray>
#include <QString>

namespace qvn::handover {

// A second start hands its text to the running copy over the socket "TelUri": one request per
// connection, "<n>\n" followed by n bytes of UTF-8 text (the text to dial; empty: only bring the
// call window forward), or "alarm\n" (the alarm key was pressed). The running copy answers with one
// line: "ok", "busy" (too many connections open: try again), "too-long" or "bad".
constexpr qint64 MaxTextBytes = 64 * 1024;
constexpr qint64 MaxHeaderBytes = 8;

inline const QByteArray Ok = QByteArrayLiteral("ok");
inline const QByteArray Busy = QByteArrayLiteral("busy");
inline const QByteArray TooLong = QByteArrayLiteral("too-long");
inline const QByteArray Bad = QByteArrayLiteral("bad");

QByteArray encodeRequest(const QString& text);
QByteArray encodeAlarmRequest();

struct Request {
    enum class State { Incomplete, Complete, TooLong, Bad };
    State state = State::Incomplete;
    QString text;
    bool alarm = false; // the alarm key, no text
};
// Reads what has arrived of a request so far.
Request parseRequest(const QByteArray& received);

} // namespace qvn::handover
