/*
 * Turns maps into length-prefixed CBOR frames and cuts a byte stream back into maps. The reader
 * appends whatever arrived and then calls next() until it returns nothing; an incomplete frame
 * stays in m_buffer for the next append. The first error sets m_failed for good, because after a
 * bad frame the stream is not read any further.
 */
#include "colleagues/peer/PeerFrames.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>

namespace qvn {

namespace {
constexpr qsizetype HeaderSize = 4;

// A text string of at most `maxBytes` UTF-8 bytes, read in the chunks it comes in.
std::optional<QString> readText(QCborStreamReader& reader, qsizetype maxBytes) {
    if (!reader.isString() || (reader.isLengthKnown() && reader.length() > quint64(maxBytes)))
        return std::nullopt;
    QString text;
    auto chunk = reader.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        text += chunk.data;
        // A string sent in chunks announces no total length, so the sum is checked as it grows:
        // for a key limit of 16, two chunks of 10 characters are refused after the second.
        if (text.size() > maxBytes)
            return std::nullopt;
        chunk = reader.readString();
    }
    if (chunk.status != QCborStreamReader::EndOfString)
        return std::nullopt;
    return text;
}
} // namespace

QByteArray PeerFrames::encode(const QCborMap& frame) {
    const QByteArray body = frame.toCborValue().toCbor();
    QByteArray bytes(HeaderSize, Qt::Uninitialized);
    // A body of 300 bytes gets the header 00 00 01 2C; the header does not count itself.
    qToBigEndian(quint32(body.size()), bytes.data());
    return bytes + body;
}

// Read with the stream reader and explicit bounds: QCborValue::fromCbor of Qt 6.4 builds maps
// from truncated input whose look-ups read past their end.
std::optional<QCborMap> PeerFrames::decodeBody(const QByteArray& body) {
    QCborStreamReader reader(body);
    if (!reader.isMap() || (reader.isLengthKnown() && reader.length() > quint64(MaxFields)) ||
        !reader.enterContainer())
        return std::nullopt;
    QCborMap map;
    while (reader.lastError() == QCborError::NoError && reader.hasNext()) {
        const std::optional<QString> key = readText(reader, MaxKeySize);
        // A map of unannounced length gets past the check above, so the fields are counted here
        // too; a repeated key is refused rather than overwriting the first value.
        if (!key || map.size() >= MaxFields || map.contains(*key))
            return std::nullopt;
        const std::optional<QString> value = readText(reader, MaxFrameSize);
        if (!value)
            return std::nullopt;
        map.insert(*key, *value);
    }
    // The map must fill the body exactly; even one byte after it makes the frame invalid.
    if (reader.lastError() != QCborError::NoError || !reader.leaveContainer() ||
        reader.currentOffset() != body.size())
        return std::nullopt;
    return map;
}

bool PeerFrames::append(const QByteArray& bytes) {
    if (m_failed)
        return false;
    m_buffer.append(bytes);
    // Refuses by the header alone: an announced 2097152 bytes fails at once instead of being
    // collected first.
    if (m_buffer.size() >= HeaderSize &&
        qFromBigEndian<quint32>(m_buffer.constData()) > quint32(MaxFrameSize))
        m_failed = true;
    return !m_failed;
}

std::optional<QCborMap> PeerFrames::next() {
    if (m_failed || m_buffer.size() < HeaderSize)
        return std::nullopt;
    const qsizetype length = qFromBigEndian<quint32>(m_buffer.constData());
    // append() looks at the front header only; a frame behind another is first checked here, once
    // it has moved to the front.
    if (length > MaxFrameSize) {
        m_failed = true;
        return std::nullopt;
    }
    if (m_buffer.size() < HeaderSize + length)
        return std::nullopt;
    std::optional<QCborMap> frame = decodeBody(m_buffer.mid(HeaderSize, length));
    m_buffer.remove(0, HeaderSize + length);
    m_failed = !frame;
    return frame;
}

} // namespace qvn
