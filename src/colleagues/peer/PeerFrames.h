#pragma once

#include <QByteArray>
#include <QCborMap>
#include <optional>

namespace qvn {

// The framing of the channel: a 4-byte big-endian length, then one CBOR map. Reads may end
// anywhere; a frame above the limit is a protocol error, not a reason to buffer without end.
class PeerFrames {
public:
    static constexpr qsizetype MaxFrameSize = 1024 * 1024;

    static QByteArray encode(const QCborMap& frame);

    // Appends what was read; false after a protocol error (the channel must be dropped).
    bool append(const QByteArray& bytes);
    // The next complete frame, if any.
    std::optional<QCborMap> next();
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace qvn
