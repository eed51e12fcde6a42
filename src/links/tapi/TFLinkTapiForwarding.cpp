// The TAPI link's forwarding operations on address 0 and the forwarding dialog's list.
#include "links/tapi/TFLinkTapi.h"

#include "base/Prompter.h"
#include "links/DeviceLink.h"
#include "links/LinkDialogs.h"
#include "links/tapi/TDFTapiForward.h"
#include "telephony/line/ThbTapiAddress.h"
#include "telephony/line/ThbTapiLine.h"
#include "widgets/DialogPlacement.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>

namespace qvn {

namespace {
// Turns a missing address 0 into an exception, so callers can use the reference at once. The
// exception passes through the calling operation.
ThbTapiAddress& address0(ThbTapiLine& line) {
    ThbTapiAddress* address = line.address(0);
    if (!address)
        throw EhbTapiError(QStringLiteral("Die TAPI-Line ist nicht geöffnet."));
    return *address;
}
} // namespace

void TFLinkTapi::connectForwarding() {
    connect(hbTapiLine1, &ThbTapiLine::addressState, this,
            [this](ThbTapiAddress* address, quint32 state) {
                if (state != lineaddressstate::Forward)
                    return;
                log(QStringLiteral(" OnAddressState"));
                log(QStringLiteral(" Liste Rufmumleitung von Adresse %1 wurde geändert.")
                        .arg(address->address()));
                // A change on one address lists that address only. The lines are appended, because
                // ShowForwardList does not clear the dialog's list.
                ShowForwardList(address->addressID());
                updateActions();
            });
    connect(action(QStringLiteral("CallForwardAction")), &QAction::triggered, this,
            [this] { guarded([this] { ShowForwardDialog(); }); });
}

// The forwarding action shows where address 0 is forwarded to.
QString TFLinkTapi::forwardCaption() const {
    // The address is asked for only on an open line. A closed line, a null address and an empty
    // list all lead to the default caption.
    ThbTapiAddress* address = hbTapiLine1->isOpen() ? hbTapiLine1->address(0) : nullptr;
    const QList<ForwardEntry> entries = address ? address->forwardList() : QList<ForwardEntry>();
    return entries.isEmpty() ? QStringLiteral("Rufumltg.") : entries.first().destAddress;
}

void TFLinkTapi::ShowForwardDialog() {
    const bool created = !DFTapiForward;
    if (created) {
        DFTapiForward = new TDFTapiForward(*this);
        adoptLinkDialog(DFTapiForward, *this);
    }
    DFTapiForward->show();
    // placed once shown, when its frame has its final size
    const QWidget* window = callWindowOf(*this);
    if (created && window)
        moveOnScreen(DFTapiForward, window->pos() + QPoint(250, 150), window);
}

// Showing comes first because it creates the dialog if needed; only then is there a list to clear
// and a reference to return.
TDFTapiForward& TFLinkTapi::forwardDialogCleared() {
    ShowForwardDialog();
    DFTapiForward->LBForward->clear();
    return *DFTapiForward;
}

void TFLinkTapi::SetForwarding() {
    const auto number = prompter().inputText(QStringLiteral("Rufumleitung"),
                                             QStringLiteral("Rufnummer:"), QString());
    // An empty number must stop here: ClearForwarding passes an empty string to the same forwardTo
    // call.
    if (!number || number->isEmpty())
        return;
    // The list is emptied before the request, so that entries the addressState handler adds
    // afterwards are not wiped.
    forwardDialogCleared();
    address0(*hbTapiLine1).forwardTo(*number);
}

void TFLinkTapi::ClearForwarding() {
    forwardDialogCleared();
    address0(*hbTapiLine1).forwardTo(QString());
}

void TFLinkTapi::ShowForwarding() {
    // Tested before the dialog is touched, so with no forwarding the user gets only the message
    // and the old list stays.
    if (address0(*hbTapiLine1).forwardList().isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Es ist keine Rufumleitung aktiv!"));
        return;
    }
    forwardDialogCleared();
    ShowForwardList(0);
}

void TFLinkTapi::ShowForwardList(int addressIndex) {
    // An index of 0 or more lists that one address; a negative index lists every address of the
    // line.
    if (addressIndex >= 0) {
        listForwarding(hbTapiLine1->address(addressIndex), QStringLiteral(" Address = "));
        return;
    }
    for (int i = 0; i < hbTapiLine1->addressCount(); ++i)
        listForwarding(hbTapiLine1->address(i), QStringLiteral(" AddressName = "));
}

void TFLinkTapi::listForwarding(ThbTapiAddress* address, const QString& label) {
    if (!address)
        return;
    log(label + address->address());
    // The log is written in either case. The dialog may not exist when a change is reported, and a
    // report does not open it.
    if (DFTapiForward)
        DFTapiForward->LBForward->addItem(debugTimeStamp() + QStringLiteral(" Tapi-Line = ") +
                                          address->address());
    for (const ForwardEntry& entry : address->forwardList())
        AddForwardEntry(entry);
}

void TFLinkTapi::AddForwardEntry(const ForwardEntry& entry) {
    const QString mode = QString::number(entry.forwardMode);
    log(QStringLiteral(" ForwardMode = ") + mode);
    log(QStringLiteral(" CallerAddress = ") + entry.callerAddress);
    log(QStringLiteral(" DestAddress = ") + entry.destAddress);
    if (!DFTapiForward)
        return;
    // Taken once, so the three lines of an entry carry the same time.
    const QString stamp = debugTimeStamp();
    DFTapiForward->LBForward->addItems(
        {stamp + QStringLiteral(" Art der Umleitung: ") + mode,
         stamp + QStringLiteral(" Rufnummer: ") + entry.callerAddress,
         stamp + QStringLiteral(" Ziel: ") + entry.destAddress});
}

} // namespace qvn
