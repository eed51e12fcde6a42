/*
 * Puts a length in front of each CBOR map and cuts the maps out of a byte stream again. append()
 * collects bytes and next() takes one frame off the front, so a reader repeats next() until it
 * returns nothing. A failure is permanent, since the start of the next frame is then unknown.
 */
#include "colleagues/peer/PeerFrames.h"

#include <QCborValue>
#include <QtEndian>

namespace qvn {

namespace {
constexpr qsizetype HeaderSize = 4;
}

QByteArray PeerFrames::encode(const QCborMap& frame) {
    const QByteArray body = frame.toCborValue().toCbor();
    QByteArray bytes(HeaderSize, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), bytes.data());
    return bytes + body;
}

bool PeerFrames::append(const QByteArray& bytes) {
    if (m_failed)
        return false;
    m_buffer.append(bytes);
    if (m_buffer.size() >= HeaderSize &&
        qFromBigEndian<quint32>(m_buffer.constData()) > quint32(MaxFrameSize))
        m_failed = true;
    return !m_failed;
}

std::optional<QCborMap> PeerFrames::next() {
    if (m_failed || m_buffer.size() < HeaderSize)
        return std::nullopt;
    const qsizetype length = qFromBigEndian<quint32>(m_buffer.constData());
    // append() sees the length at the front of the buffer; that of a following frame first gets
    // there after remove(), hence this second check.
    if (length > MaxFrameSize) {
        m_failed = true;
        return std::nullopt;
    }
    if (m_buffer.size() < HeaderSize + length)
        return std::nullopt;
    const QCborValue value = QCborValue::fromCbor(m_buffer.mid(HeaderSize, length));
    m_buffer.remove(0, HeaderSize + length);
    if (!value.isMap()) {
        m_failed = true;
        return std::nullopt;
    }
    return value.toMap();
}

} // namespace qvn
