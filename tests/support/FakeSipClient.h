#pragma once

#include "telephony/sip/TSipClient.h"

namespace qvn {

class FakeConference : public IConference {
public:
    int ParticipantCount() const override { return participants; }
    int participants = 0;
};

class FakeRecorder : public IRecorder {
public:
    // Throws like the real recorder when no call was ever attached.
    void Save(const QString& path) override;
    bool attachedOnce = false;
    QString savedTo;
};

// A call of the fake client; its fields are public so tests can set up any situation.
class FakeCall : public ICall {
public:
    SipCallState State() const override { return state; }
    SipCallType CallType() const override { return type; }
    int SessionID() const override { return sessionId; }
    int SessionNo() const override { return sessionNo; }
    QString RemoteUser() const override { return remoteUser; }
    QDateTime CallTime() const override { return created; }
    int Duration() const override { return duration; }
    void Answer() override;
    int AudioInDeviceID() const override { return inDevice; }
    void setAudioInDeviceID(int device) override { inDevice = device; }
    int AudioOutDeviceID() const override { return outDevice; }
    void setAudioOutDeviceID(int device) override { outDevice = device; }
    bool EnableAudioOut() const override { return audioOut; }
    void setEnableAudioOut(bool enable) override { audioOut = enable; }
    ConferencePtr Conference() const override { return conference; }
    void setConference(const ConferencePtr& value) override;
    RecorderPtr Recorder() const override { return recorder; }
    void setRecorder(const RecorderPtr& value) override;

    SipCallState state = csInactive;
    SipCallType type = ctOutgoing;
    int sessionId = 0;
    int sessionNo = 0;
    QString remoteUser;
    QDateTime created = QDateTime::currentDateTime();
    int duration = 0;
    int inDevice = -1;
    int outDevice = -1;
    bool audioOut = true;
    ConferencePtr conference;
    RecorderPtr recorder;
};

// TSipClient without a network, for the link's unit tests. It keeps the real client's event
// contract (events queued to the event loop, no OnBye for calls ended here) and writes every
// operation to `operations`; the remote side is played by the `remote...` methods.
class FakeSipClient : public TSipClient {
    Q_OBJECT
public:
    using TSipClient::TSipClient;

    bool Active() const override { return active; }
    void setActive(bool value) override;
    bool Registered() const override { return registered; }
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
    QStringList GetWaveInDeviceList() const override { return waveIn; }
    QStringList GetWaveOutDeviceList() const override { return waveOut; }
    std::unique_ptr<TRingThread> StartRingTone(const QString& waveFile, int outputDevice) override;

    // The remote side: a new incoming call (raises OnCall), the answer to our call (OnAnswer),
    // the end of a call (OnBye), tones (OnDtmf), a ring-tone pass (OnPlayed).
    std::shared_ptr<FakeCall> remoteCalls(const QString& remoteUser);
    void remoteAnswers(const CallPtr& call);
    void remoteHangsUp(const CallPtr& call);
    void remoteSendsDtmf(const CallPtr& call, const QString& digits);
    void ringTonePlayed();

    // Ring tones started and not yet freed.
    int ringTonesPlaying() const { return *ringing; }

    QStringList operations;
    QStringList waveIn{QStringLiteral("Mikrofon A"), QStringLiteral("Mikrofon B")};
    QStringList waveOut{QStringLiteral("Lautsprecher A"), QStringLiteral("Kopfhörer B")};
    bool registerSucceeds = true;

private:
    std::shared_ptr<FakeCall> fake(const CallPtr& call) const;
    std::shared_ptr<FakeCall> newCall(SipCallType type, const QString& remoteUser);
    void record(const QString& operation, const CallPtr& call = nullptr,
                const QString& argument = QString());
    template <class F> void post(F&& emitter) {
        QMetaObject::invokeMethod(this, std::forward<F>(emitter), Qt::QueuedConnection);
    }

    bool active = false;
    bool registered = false;
    int sessionCounter = 0;
    std::shared_ptr<int> ringing = std::make_shared<int>(0);
};

} // namespace qvn
