#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace qvn {

// Call states as the softphone link knows them; the numbers are part of the contract.
enum SipCallState {
    csInactive = 0,
    csConnecting = 1,
    csAutConnecting = 2,
    csRinging = 3,
    csActive = 4,
    csDisconnecting = 5,
    csAutDisconnecting = 6,
    csHold = 7,
    csTransferring = 8,
    csAutTransferring = 9
};

enum SipCallType { ctOutgoing = 0, ctIncoming = 1 };

// A conference of local calls: calls join it by `ICall::setConference`. Dropping the last
// reference ends the conference; its calls stay connected.
class IConference {
public:
    virtual ~IConference() = default;
    virtual int ParticipantCount() const = 0;
};

// A recording of the call it is attached to (`ICall::setRecorder`), kept until saved.
class IRecorder {
public:
    virtual ~IRecorder() = default;
    // Writes the recording as a wave file to `path`; throws qvn::Error when nothing was
    // recorded or the file cannot be written.
    virtual void Save(const QString& path) = 0;
};

using ConferencePtr = std::shared_ptr<IConference>;
using RecorderPtr = std::shared_ptr<IRecorder>;

// One call of the SIP client. Calls stay valid objects as long as someone holds them; a call
// that ended is csInactive and ignores further requests.
class ICall {
public:
    virtual ~ICall() = default;

    virtual SipCallState State() const = 0;
    virtual SipCallType CallType() const = 0;
    // Together the journal key of the call: SessionID is a random positive number drawn per
    // call, SessionNo counts the calls of this client from 1.
    virtual int SessionID() const = 0;
    virtual int SessionNo() const = 0;
    // The other party's user part (its number), or its host when the address has no user.
    virtual QString RemoteUser() const = 0;
    // When the call was created, and the seconds it has been (or was) connected.
    virtual QDateTime CallTime() const = 0;
    virtual int Duration() const = 0;

    // Accepts an incoming csRinging call with the audio devices set below.
    virtual void Answer() = 0;

    // Positions in the client's wave-in and wave-out lists; -1 is the system's default.
    virtual int AudioInDeviceID() const = 0;
    virtual void setAudioInDeviceID(int device) = 0;
    virtual int AudioOutDeviceID() const = 0;
    virtual void setAudioOutDeviceID(int device) = 0;
    // false silences the other party on our speaker.
    virtual bool EnableAudioOut() const = 0;
    virtual void setEnableAudioOut(bool enable) = 0;
    // Joins the conference; nullptr takes the call out of its conference.
    virtual ConferencePtr Conference() const = 0;
    virtual void setConference(const ConferencePtr& conference) = 0;
    // Starts recording the call into the recorder; nullptr stops it.
    virtual RecorderPtr Recorder() const = 0;
    virtual void setRecorder(const RecorderPtr& recorder) = 0;
};

using CallPtr = std::shared_ptr<ICall>;

} // namespace qvn
