#pragma once

#include <QByteArray>

namespace lumisig {

// The report lengths a HID report descriptor gives, in bytes with the report ID byte (as the
// light's capabilities count them); 0 for a kind of report the device does not have.
struct ReportLengths {
    int input = 0;
    int output = 0;
    int feature = 0;
};

ReportLengths reportLengths(const QByteArray& descriptor);

} // namespace lumisig
