/*
 * Walks a HID report descriptor item by item and adds up the bits of the input, output and feature
 * fields per report ID; the longest report of each kind gives its length. Size, count and ID stay
 * in force from one item to the next, so the items must be taken in order.
 */
#include "lumisig/ReportLengths.h"

#include <QList>
#include <QMap>

namespace lumisig {

namespace {
enum ItemType { Main = 0, Global = 1 };
enum MainTag { InputTag = 0x8, OutputTag = 0x9, FeatureTag = 0xB };
// These values overlap with MainTag (0x8 is an input item or a report ID), so a tag means
// something only together with its type.
enum GlobalTag { ReportSize = 0x7, ReportId = 0x8, ReportCount = 0x9, Push = 0xA, Pop = 0xB };

struct GlobalState {
    quint32 size = 0;
    quint32 count = 0;
    quint32 id = 0;
};

int bytesWithId(const QMap<quint32, quint32>& bits) {
    quint32 longest = 0;
    for (const quint32 b : bits)
        longest = qMax(longest, b);
    // Rounds up to whole bytes and adds the ID byte: 512 bits give 64 + 1 = 65, 9 bits give 2 + 1
    // = 3.
    return bits.isEmpty() ? 0 : int((longest + 7) / 8) + 1;
}
} // namespace

ReportLengths reportLengths(const QByteArray& descriptor) {
    QMap<quint32, quint32> input, output, feature;
    GlobalState state;
    QList<GlobalState> stack;
    int i = 0;
    while (i < descriptor.size()) {
        const quint8 prefix = quint8(descriptor[i]);
        if (prefix == 0xFE) { // long item: its data size follows
            i += 3 + (i + 1 < descriptor.size() ? quint8(descriptor[i + 1]) : 0);
            continue;
        }
        const int size = (prefix & 3) == 3 ? 4 : prefix & 3;
        quint32 data = 0;
        // The data is little-endian; bytes missing at the end of a cut-off descriptor count as
        // zero.
        for (int b = 0; b < size && i + 1 + b < descriptor.size(); ++b)
            data |= quint32(quint8(descriptor[i + 1 + b])) << (8 * b);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == Global) {
            if (tag == ReportSize)
                state.size = data;
            else if (tag == ReportCount)
                state.count = data;
            else if (tag == ReportId)
                state.id = data;
            else if (tag == Push)
                stack << state;
            else if (tag == Pop && !stack.isEmpty())
                state = stack.takeLast();
        } else if (type == Main) {
            QMap<quint32, quint32>* bits = tag == InputTag     ? &input
                                           : tag == OutputTag  ? &output
                                           : tag == FeatureTag ? &feature
                                                               : nullptr;
            // One report can consist of several fields, so their bits add up: 3 fields of 1 bit
            // and 1 of 5 bits make 8.
            if (bits)
                (*bits)[state.id] += state.size * state.count;
        }
        i += 1 + size;
    }
    return {bytesWithId(input), bytesWithId(output), bytesWithId(feature)};
}

} // namespace lumisig
