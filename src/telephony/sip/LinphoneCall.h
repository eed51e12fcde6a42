#pragma once

#include "telephony/sip/SipCall.h"

#include <QPointer>
#include <linphone++/linphone.hh>

namespace qvn {

class LinphoneSipClient;

// A call of the liblinphone client. The client feeds it the library's state changes; the
// call keeps the state the link sees and applies devices, muting and recording once media
// runs.
class LinphoneCall : public ICall {
public:
    LinphoneCall(LinphoneSipClient* owner, std::shared_ptr<linphone::Call> call, int sessionNo);
    ~LinphoneCall() override;

    SipCallState State() const override { return state; }
    SipCallType CallType() const override { return type; }
    int SessionID() const override { return sessionId; }
    int SessionNo() const override { return sessionNo; }
    QString RemoteUser() const override { return remoteUser; }
    QDateTime CallTime() const override { return created; }
    int Duration() const override;

    void Answer() override;

    int AudioInDeviceID() const override { return inDevice; }
    void setAudioInDeviceID(int device) override;
    int AudioOutDeviceID() const override { return outDevice; }
    void setAudioOutDeviceID(int device) override;
    bool EnableAudioOut() const override { return audioOut; }
    void setEnableAudioOut(bool enable) override;
    ConferencePtr Conference() const override { return conference; }
    void setConference(const ConferencePtr& value) override;
    RecorderPtr Recorder() const override { return recorder; }
    void setRecorder(const RecorderPtr& value) override;

    const std::shared_ptr<linphone::Call>& linphoneCall() const { return call; }
    void setState(SipCallState value) { state = value; }
    // Media is up (again): devices, muting and recording are applied now.
    void applyMedia();
    // The call is over: recording stops and the library's call is let go.
    void finish();
    // OnAnswer went out (outgoing) / OnCall went out (incoming).
    bool answered = false;
    bool announced = false;
    // Hold was pressed before the media ran, when the library refuses to pause; it is done
    // once the media runs.
    bool holdPending = false;

private:
    void applyDevices();
    void applyRecording();

    QPointer<LinphoneSipClient> owner;
    std::shared_ptr<linphone::Call> call;
    SipCallState state = csInactive;
    SipCallType type;
    int sessionId;
    int sessionNo;
    QString remoteUser;
    QDateTime created = QDateTime::currentDateTime();
    int inDevice = -1;
    int outDevice = -1;
    bool audioOut = true;
    int finalDuration = -1;
    ConferencePtr conference;
    RecorderPtr recorder;
};

} // namespace qvn
