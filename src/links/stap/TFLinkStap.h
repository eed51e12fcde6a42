#pragma once

#include "links/DeviceLink.h"

class QPlainTextEdit;
class QTimer;
class QUdpSocket;

namespace qvn {

// The link to a telephone system that takes STAP dial commands over UDP. It can only place
// calls: one datagram per call tells the telephone system to connect the own extension with
// the number; an outgoing journal row is written and "rufe: <number>" shown for a moment.
// Datagrams from the telephone system are only logged. The telephone system tells nothing of
// the call it sets up: the line state is "BEGIN" when the command is sent and "END" once the
// set-up time is over.
class TFLinkStap : public DeviceLink {
    Q_OBJECT
public:
    static constexpr int DisplayMs = 3500;
    static constexpr int SendWaitMs = 200;
    static constexpr int SetUpMs = DisplayMs;

    // `journal` may be null (no journal rows then).
    TFLinkStap(const DeviceLinkSettings& settings, CallJournal* journal, QObject* parent = nullptr);
    ~TFLinkStap() override;

    // Opens the UDP port (local port = the settings' port); Ok, or Failed after an error
    // (shown).
    LinkResult ActivateDevice() override;
    LinkResult DeactivateDevice() override;
    // Dials with the current settings.
    LinkResult DialNumber(const QString& number) override;
    // Sends one dial datagram to host:port and writes the journal row; Ok, or Failed after an
    // error (shown, nothing written).
    LinkResult DialNumber(const QString& number, const QString& host, const QString& extension,
                          const QString& commandLine, const QString& port);
    bool isDeviceActive() const override;

    void ShowStapDisplay(const QString& text);
    void ClearStapDisplay();

    QUdpSocket* ipwUDP;
    QPlainTextEdit* MemoDisplayStap;
    QTimer* TimClearDisplayStap;
    // Ends the line state "BEGIN" of a dial.
    QTimer* TimSetUpOver;

    static QString displayIdleText();

Q_SIGNALS:
    // The display was filled: the call window shows its softphone page (ActSoftphone).
    void displayShown();
    // The display went back to idle: the call window shows its call list (ActHome).
    void displayCleared();
    // A dial from the call window finished: the call window resets its Enter action.
    void dialedFromCallWindow();

protected:
    void updateActions() override;
    const QLoggingCategory& logCategory() const override;

private:
    void openPort(const QString& port);
    void closePort();
    void sendDial(const QString& number, const QString& host, const QString& extension,
                  const QString& commandLine, const QString& port);
    void CallActionExecute();
    void ipwUDPDataIn();
    void ipwUDPError();
};

} // namespace qvn
