/*
 * Encodes and parses the requests that a second start sends to the running copy. parseRequest
 * keeps no state: it judges all bytes received so far from the beginning, so the caller passes the
 * whole buffer again whenever more arrives.
 */
#include "app/HandOverProtocol.h"

#include <algorithm>

namespace qvn::handover {

namespace {
const QByteArray AlarmHeader = QByteArrayLiteral("alarm");
} // namespace

QByteArray encodeRequest(const QString& text) {
    const QByteArray body = text.toUtf8();
    // The length counts UTF-8 bytes, not characters: "ü" is sent as "2", a line break and two
    // bytes.
    return QByteArray::number(body.size()) + '\n' + body;
}

QByteArray encodeAlarmRequest() {
    return AlarmHeader + '\n';
}

Request parseRequest(const QByteArray& received) {
    using State = Request::State;
    const qsizetype lineEnd = received.indexOf('\n');
    // Without a line break, 8 bytes may still become a header, while 9 are refused.
    if (lineEnd < 0)
        return {received.size() > MaxHeaderBytes ? State::Bad : State::Incomplete, {}};
    const QByteArray header = received.left(lineEnd);
    if (header == AlarmHeader) {
        if (received.size() > lineEnd + 1)
            return {State::Bad, {}};
        return {State::Complete, {}, true};
    }
    const bool digitsOnly =
        !header.isEmpty() && header.size() <= MaxHeaderBytes &&
        std::all_of(header.begin(), header.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digitsOnly)
        return {State::Bad, {}};
    // At most 8 digits reach this point, so the conversion cannot overflow. A length of 65536 is
    // accepted; 65537 is refused before its text has arrived.
    const qint64 length = header.toLongLong();
    if (length > MaxTextBytes)
        return {State::TooLong, {}};
    const qint64 have = received.size() - lineEnd - 1;
    if (have < length)
        return {State::Incomplete, {}};
    if (have > length)
        return {State::Bad, {}};
    return {State::Complete, QString::fromUtf8(received.mid(lineEnd + 1))};
}

} // namespace qvn::handover
