// Feeds any bytes to the SIP message reader and the dialog-info reader, as a NOTIFY from the
// telephone system would bring them.
#include "telephony/desk/DialogInfo.h"
#include "telephony/desk/SipMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto message = qvn::parseSipMessage(bytes)) {
        qvn::headerParameter(message->header(QStringLiteral("To")), QStringLiteral("tag"));
        qvn::digestAuthorization(message->header(QStringLiteral("WWW-Authenticate")),
                                 QStringLiteral("u"), QStringLiteral("p"),
                                 QStringLiteral("SUBSCRIBE"), QStringLiteral("sip:x"),
                                 QStringLiteral("c"));
        qvn::parseDialogInfo(message->body);
    }
    if (const auto info = qvn::parseDialogInfo(bytes)) {
        for (const qvn::DialogInfoDialog& dialog : info->dialogs)
            qvn::uriNumber(dialog.remoteNumber);
    }
    return 0;
}
