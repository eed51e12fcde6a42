#pragma once

#include "links/DeviceLink.h"
#include "links/tapi/TapiDebugBlock.h"
#include "telephony/line/LineTypes.h"

#include <QPointer>

class QAbstractButton;
class QTimer;
class QTreeWidget;

namespace qvn {

class TDFKeypad;
class TDFTapiForward;
class ThbTapiAddress;
class ThbTapiCall;
class ThbTapiLine;

// The link to a telephone reached through a line of the telephony service: it opens the line
// chosen in the settings, places and picks up calls, and turns the line's call events into
// journal rows.
class TFLinkTapi : public DeviceLink {
    Q_OBJECT
public:
    // How long ActivateDevice waits for the chosen line to become available.
    static constexpr int AvailableWaitMs = 10000;

    // `journal` may be null (no journal rows then).
    TFLinkTapi(const DeviceLinkSettings& settings, CallJournal* journal, QObject* parent = nullptr);
    ~TFLinkTapi() override;

    // Opens the line chosen in the settings.
    LinkResult ActivateDevice() override;
    // Opens line `lineIndex` (0 when negative): Ok when open, Failed when opening failed,
    // Unavailable when the line did not become available in time.
    LinkResult ActivateDevice(int lineIndex);
    LinkResult DeactivateDevice() override;
    LinkResult DialNumber(const QString& number) override;
    // Picks up at address 0 with the destination extension and group "0".
    LinkResult PickupNumber(const QString& extension) override;
    bool isDeviceActive() const override;
    CallProgress callProgress() const override;
    bool hasCalls() const override;
    void reportToSettings() override { reportLineList(); }

    // Reports the service's line names (linesListed); false when it lists none.
    bool reportLineList();
    QString deviceName() const;

    // The call list: one row per call of the line (caption = call identifier; number, name,
    // state text, conference handle). The call window shows it on its connection page.
    void RefreshCallList();
    // The call of the selected row while it is still on the line, else none.
    ThbTapiCall* SelectedCall() const;
    // With two or more calls, selects the last row and returns its call; else none.
    ThbTapiCall* SelectNewestCall();
    // A keypad key: its caption as tones on the selected active call.
    void SBtnWahlClick(QAbstractButton* button);

    // Forwarding of address 0 through the forwarding dialog (menu "&aktivieren", "&löschen",
    // "&anzeigen" and the forwarding action).
    void SetForwarding();
    void ClearForwarding();
    void ShowForwarding();
    void ShowForwardDialog();
    // Logs the forwarding of one address (-1: every address) and lists it in the dialog.
    void ShowForwardList(int addressIndex);
    void AddForwardEntry(const ForwardEntry& entry);

    ThbTapiLine* hbTapiLine1;
    QTreeWidget* LVTapi;
    // The keypad while it is open (owned by the link).
    QPointer<TDFKeypad> DFKeypad;
    QPointer<TDFTapiForward> DFTapiForward;

Q_SIGNALS:
    // The telephony service lists these lines: the settings' line list shows them.
    void linesListed(const QStringList& names);

protected:
    void updateActions() override;
    const QLoggingCategory& logCategory() const override;

private:
    void connectActions();
    // The "Dauer" column of the rows: refreshed every second while a call runs.
    void showDurations();
    void CallActionExecute();
    void PickupActionExecute();
    void ConferenceActionExecute();
    // The forwarding dialog, created on demand, with an empty list, shown.
    TDFTapiForward& forwardDialogCleared();
    void connectForwarding();
    QString forwardCaption() const;
    void listForwarding(ThbTapiAddress* address, const QString& label);
    void connectLineEvents();
    void OnCallBegin(ThbTapiCall* call);
    void OnCallerID(ThbTapiCall* call);
    void OnCalledID(ThbTapiCall* call);
    void OnCallInfo(ThbTapiCall* call);
    void OnConnected(ThbTapiCall* call);
    void OnCallEnd(ThbTapiCall* call);
    // A debug block: the event's label, the call's values, `extra` lines, an empty line.
    void logBlock(const QString& label, const ThbTapiCall& call,
                  std::initializer_list<TapiValue> values, const QStringList& extra = {});
    void logRows(const QString& label, int rows);

    QTimer* m_durationTimer;
};

} // namespace qvn
