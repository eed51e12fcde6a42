#pragma once

#include "links/DeviceLink.h"
#include "telephony/sip/TSipClient.h"

#include <QPointer>
#include <array>
#include <memory>

class QAbstractButton;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace qvn {

class TDFKeypad;

// The built-in softphone with six lines. The actions act on the current line; incoming calls
// take the first free line, a seventh one is declined. The connection view `PanSipLines` holds
// the line buttons SBtnLine1 … SBtnLine6, whose lamps blink while their call is not the active
// call of the current line, and the display MemoDisplaySip.
class TFLinkSip : public DeviceLink {
    Q_OBJECT
public:
    static constexpr int LineCount = 6;
    static constexpr int LampIntervalMs = 800;
    // How long DeactivateDevice waits for the end of the registration.
    static constexpr int UnregisterWaitMs = 10000;

    // Takes the client, reads the account and the audio devices from `settings` whenever it
    // needs them. `journal` may be null.
    TFLinkSip(std::unique_ptr<TSipClient> client, const DeviceLinkSettings& settings,
              CallJournal* journal, QObject* parent = nullptr);
    ~TFLinkSip() override;

    // Registers the account of the settings: Ok when the registration was started,
    // Unavailable without a server, Failed after an error.
    LinkResult ActivateDevice() override;
    LinkResult DeactivateDevice() override;
    // Places a call with a number in dial form on the current line (the first free one when
    // the current line is busy); Unavailable while not registered.
    LinkResult DialNumber(const QString& number) override;
    bool isDeviceActive() const override { return registered(); }
    CallProgress callProgress() const override;
    bool hasCalls() const override;
    void reportToSettings() override { reportAudioDevices(); }

    // What the call window's status bar shows.
    bool clientActive() const;
    bool registered() const;
    QString user() const;
    QString server() const;

    // Makes the button's line (its "Tag" 1 … 6) the current line.
    void SBtnLineClick(QAbstractButton* button);
    // A keypad key ("Tag" 0-9, 10 "*", 11 "#"): a tone on the current line's active call,
    // otherwise the key is appended to the dial field.
    void SBtnWahlClick(QAbstractButton* button);

    void UpdateLineLamps();
    void PaintLineLamp(int line);
    void ShowSipDisplay();
    void ClearSipDisplay();
    // Reports the client's devices (audioDevicesListed).
    void reportAudioDevices();
    // Positions of the chosen devices in the client's lists; -1 for the default device.
    int SelectedWaveInDevice() const;
    int SelectedWaveOutDevice() const;
    int SelectedWaveRingDevice() const;

    TSipClient& client() const { return *SipClient; }
    int currentLine() const { return m_currentLine; }
    CallPtr lineCall(int line) const { return m_lines.at(line); }
    QString dtmfText(int line) const { return m_dtmf.at(line); }
    bool lampOn(int line) const { return m_lampOn.at(line); }
    QToolButton* lineButton(int line) const { return m_lineButtons.at(line); }
    bool ringing() const { return m_ringTone != nullptr; }
    ConferencePtr conference() const { return m_conference; }
    RecorderPtr recorder() const { return m_recorder; }

    QWidget* PanSipLines;
    QPlainTextEdit* MemoDisplaySip;
    QTimer* TimerLines;
    QPointer<TDFKeypad> DFKeypad;

Q_SIGNALS:
    // The client's playback and recording devices: the audio page lists them after "Default".
    void audioDevicesListed(const QStringList& playback, const QStringList& recording);

protected:
    void updateActions() override;
    const QLoggingCategory& logCategory() const override;

private:
    // Construction.
    void buildConnectionView();
    // Actions.
    void connectActions();
    void CallActionExecute();
    void HangUpActionExecute();
    void HoldActionExecute();
    void TransferActionExecute();
    void ConferenceActionExecute();
    void RecordActionExecute();
    void KeypadActionExecute();
    // Places a call with `dial` on `line`, journals and logs it under `label`.
    void placeCall(int line, const QString& dial, const QString& label);
    CallPtr currentCall() const;
    int freeLine() const;
    // Client events.
    void connectClientEvents();
    void OnCall(const CallPtr& call);
    void OnAnswer(const CallPtr& call);
    void OnBye(const CallPtr& call);
    void OnDtmf(const CallPtr& call, const QString& digits);
    void OnRegistration(bool registered);
    // The end of a call, whoever ended it: lines, lamps, journal, call window.
    void runCallEndedSteps(const CallPtr& call);
    // The end time and duration of the call's journal row, and the name from the contacts.
    void journalCallEnd(const CallPtr& call);
    // "END", then the state of a call still on a line.
    void emitLineStateAfterEnd();
    void startRingTone();
    // Stops the ring tone unless an incoming call other than `answered` still rings on a line.
    void updateRingTone(const CallPtr& answered = nullptr);
    // The debug block: label, the call's values, `extra` lines, an empty line.
    void logBlock(const QString& label, const CallPtr& call, const QStringList& extra = {});
    void logRows(const QString& label, int rows);
    // The call as the journal keeps it: the remote party's number in journal form, the
    // extension (or the account's user) on this side.
    JournalCall journalCall(const ICall& call) const;
    QString extension() const;
    QString ringWaveFile();

    std::unique_ptr<TSipClient> SipClient;
    std::array<CallPtr, LineCount> m_lines;
    std::array<QString, LineCount> m_dtmf;
    std::array<bool, LineCount> m_lampOn{};
    std::array<int, LineCount> m_loggedState;
    std::array<QToolButton*, LineCount> m_lineButtons{};
    int m_currentLine = 0;
    ConferencePtr m_conference;
    RecorderPtr m_recorder;
    std::unique_ptr<TRingThread> m_ringTone;
    QString m_ringWave;
};

// The debug name of a call state ("csInactive" … "csAutTransfering").
QString sipStateName(int state);

} // namespace qvn
