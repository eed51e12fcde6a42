#pragma once

#include <QByteArray>
#include <QCborMap>
#include <optional>

namespace qvn {

// The framing of the channel: a 4-byte big-endian length, then one CBOR map of a few text keys
// to text values. Reads may end anywhere; a frame above the limit, or a body that is not such a
// map, is a protocol error, not a reason to buffer without end or to guess.
class PeerFrames {
public:
    static constexpr qsizetype MaxFrameSize = 1024 * 1024;
    static constexpr qsizetype MaxFields = 16;
    static constexpr qsizetype MaxKeySize = 16;

    static QByteArray encode(const QCborMap& frame);
    // The map of one frame's body; none when the body is anything else.
    static std::optional<QCborMap> decodeBody(const QByteArray& body);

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
