#pragma once

#include "telephony/sip/TSipClient.h"
#include "telephony/sip/TrustedSipPeers.h"
#include "telephony/sip/UdpPortWatch.h"

#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <linphone++/linphone.hh>
#include <map>
#include <memory>

class QEventLoop;

namespace qvn {

class LinphoneCall;
class CoreEvents;

// Where the user agent listens, how it plays sound and how long a call may ring.
struct SipClientOptions {
    // "0.0.0.0": the address of this machine that leads to the proxy or the registrar, where
    // its host is an address; every address when it is a name.
    QString bindAddress = QStringLiteral("0.0.0.0");
    int sipPort = 5060; // -1: any free port
    // Forces file audio (no sound card); set automatically when the machine has none.
    bool fileAudio = false;
    // Seconds an unanswered incoming call rings before it is declined ("486 Busy here"), sooner
    // when its INVITE expires. Three minutes: a proxy may give up a call that rang that long
    // without a new provisional answer, so no caller is cut off who could still be answered.
    int ringLimitSeconds = 180;
    // Seconds without RTP or RTCP from the other party after which an answered call counts
    // as broken and is ended (the library's default).
    int noRtpSeconds = 30;
};

// TSipClient over liblinphone. The library runs on the GUI thread: `iterate()` is called from
// a timer, quickly while calls or a registration are under way, slowly when idle, and at once
// when a SIP message arrives. The start, the de-registration and the stop when switching off
// wait for the library in the event loop, bounded (3 s, 10 s, 3 s), never by sleeping.
class LinphoneSipClient : public TSipClient {
    Q_OBJECT
public:
    explicit LinphoneSipClient(SipClientOptions options = {}, QObject* parent = nullptr);
    ~LinphoneSipClient() override;

    bool Active() const override;
    void setActive(bool active) override;
    bool Registered() const override;

    void Register() override;
    void UnRegister() override;

    CallPtr Call(const QString& number, int inputDevice, int outputDevice) override;
    void Hold(const CallPtr& call) override;
    void UnHold(const CallPtr& call) override;
    void Decline(const CallPtr& call) override;
    void EndCall(const CallPtr& call) override;
    void UnattendedTransfer(const CallPtr& call, const QString& number) override;
    void SendDtmf(const CallPtr& call, QChar digit) override;

    ConferencePtr CreateConference() override;
    RecorderPtr CreateRecorder() override;

    QStringList GetWaveInDeviceList() const override;
    QStringList GetWaveOutDeviceList() const override;
    std::unique_ptr<TRingThread> StartRingTone(const QString& waveFile, int outputDevice) override;

    // The sound device at `index` of the wave-in (capture) or wave-out list; nullptr for -1 or
    // an index out of range.
    std::shared_ptr<linphone::AudioDevice> waveDevice(int index, bool capture) const;
    // Parameters for a new or accepted call: audio only, with its own recording file.
    std::shared_ptr<linphone::CallParams>
    audioOnlyParams(const std::shared_ptr<linphone::Call>& call);
    // The SIP port the agent listens on (useful with sipPort -1).
    int boundSipPort() const;

private:
    friend class CoreEvents;

    void createCore();
    // The address the user agent listens on when switched on.
    QString listenAddress() const;
    void configureStartedCore();
    void stop();
    void endCallsAndUnregister();
    void iterate();
    // Runs the event loop, iterating the library from the timer, until `done` holds (checked
    // after each iterate()) or `timeoutMs` have passed; true when done.
    bool iterateUntil(int timeoutMs, const std::function<bool()>& done);
    void updatePollInterval();
    void returnFreedMemory();
    void requireActive() const;
    std::shared_ptr<linphone::Address> addressOf(const QString& number) const;
    std::shared_ptr<LinphoneCall> wrap(const std::shared_ptr<linphone::Call>& call);
    std::shared_ptr<LinphoneCall> mine(const CallPtr& call) const;
    QString serverRealm() const;
    std::list<std::shared_ptr<linphone::AudioDevice>> devicesWith(bool capture) const;

    // Handlers of the library's callbacks (run inside iterate() or inside our own calls).
    void callStateChanged(const std::shared_ptr<linphone::Call>& call, linphone::Call::State state);
    // Refuses (403) a new incoming call that did not come through the registrar or the proxy;
    // true when it was refused.
    bool refusedAsStranger(const std::shared_ptr<linphone::Call>& call);
    void endWhenTheInviteExpires(const std::shared_ptr<LinphoneCall>& call);
    void applyCallState(const std::shared_ptr<LinphoneCall>& call, linphone::Call::State state);
    void registrationChanged(linphone::RegistrationState state);
    void dtmfReceived(const std::shared_ptr<linphone::Call>& call, int dtmf);
    void authenticationRequested(const std::shared_ptr<linphone::AuthInfo>& info);
    // Delivers a signal from the event loop, outside the library's callbacks.
    template <class F> void post(F&& emitter);

    SipClientOptions options;
    std::shared_ptr<linphone::Core> core;
    std::shared_ptr<CoreEvents> events;
    std::shared_ptr<linphone::Account> account;
    std::map<const void*, std::shared_ptr<LinphoneCall>> calls;
    // Where incoming calls may come from: the registrar and the proxy of the account.
    TrustedSipPeers callSources;
    QTimer poll;
    QTimer memoryReturn;
    // The wait of iterateUntil() under way, if any.
    struct Wait {
        QEventLoop* loop = nullptr;
        std::function<bool()> done;
    };
    Wait waiting;
    // Wakes iterate() when the library's SIP socket has input.
    UdpPortWatch sipInput;
    QTemporaryDir recordings;
    int sessionCounter = 0;
    int recorderCounter = 0;
    int recordFileCounter = 0;
};

} // namespace qvn
