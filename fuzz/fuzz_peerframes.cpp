// The channel's frame parser: the input as one frame body, and as a stream cut into chunks
// (the first byte gives the chunk size) that is read frame by frame until it fails.
#include "colleagues/peer/PeerFrames.h"

#include <cstddef>
#include <cstdint>

using namespace qvn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto frame = PeerFrames::decodeBody(bytes)) {
        // whatever passes is a small map of text
        if (frame->size() > PeerFrames::MaxFields)
            __builtin_trap();
        for (auto it = frame->constBegin(); it != frame->constEnd(); ++it)
            if (!it.key().isString() || !it.value().isString())
                __builtin_trap();
    }
    if (bytes.isEmpty())
        return 0;
    const qsizetype chunk = 1 + static_cast<unsigned char>(bytes[0]);
    PeerFrames frames;
    for (qsizetype at = 1; at < bytes.size() && !frames.failed(); at += chunk) {
        frames.append(bytes.mid(at, chunk));
        while (frames.next()) {
        }
    }
    return 0;
}
