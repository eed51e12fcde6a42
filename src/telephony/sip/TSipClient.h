#pragma once

#include "telephony/sip/SipCall.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace qvn {

// The ring-tone player: plays a wave file in a loop on an output device until it is freed.
class TRingThread {
public:
    virtual ~TRingThread() = default;
};

// The SIP user agent the softphone link drives: one account, any number of calls.
//
// Properties are plain getters and setters; `Server`, `User`, `Password`, `Proxy` take effect
// at the next `Register` (and `Server` or `Proxy`, as set when switching on, may choose the
// address the client listens on). `Server` is "host" or "host:port" of the registrar, numbers are
// called as <number>@Server; an empty `Proxy` sends everything to `Server`. `Extension` is
// the account's own number for the journal and is not sent.
//
// Every event is a Qt signal delivered on the GUI thread from the event loop, never from
// inside one of the operations below, so a handler may call any operation:
// - OnCall(call): a new incoming call, already csRinging. Calls placed with `Call` are not
//   reported here.
// - OnAnswer(call): the remote party accepted our outgoing call; it is csActive.
// - OnBye(call): the call became csInactive from any state other than csDisconnecting: the
//   remote party ended it, it failed, or it was transferred away. Calls ended here with
//   `EndCall` or `Decline` raise no OnBye.
// - OnDtmf(call, digits): tones received from the remote party.
// - OnPlayed(call): the ring tone played its wave to the end once (call is nullptr).
// - OnRegistration(registered): every registration result, also the end of a registration.
class TSipClient : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool Active() const = 0;
    // Switching on starts the user agent; switching off ends every call (raising no OnBye) and
    // drops the registration.
    virtual void setActive(bool active) = 0;
    virtual bool Registered() const = 0;

    QString Server() const { return server; }
    void setServer(const QString& value) { server = value; }
    QString User() const { return user; }
    void setUser(const QString& value) { user = value; }
    QString Password() const { return password; }
    void setPassword(const QString& value) { password = value; }
    QString Proxy() const { return proxy; }
    void setProxy(const QString& value) { proxy = value; }
    QString Extension() const { return extension; }
    void setExtension(const QString& value) { extension = value; }

    // Registers the account for 3600 s; the result arrives as OnRegistration. Throws
    // qvn::Error when the client is off or the server setting is unusable.
    virtual void Register() = 0;
    virtual void UnRegister() = 0;

    // Places a call to <number>@Server with the given wave devices (-1: default).
    // Throws qvn::Error for an empty or undialable number or when the client is off.
    virtual CallPtr Call(const QString& number, int inputDevice, int outputDevice) = 0;
    virtual void Hold(const CallPtr& call) = 0;
    virtual void UnHold(const CallPtr& call) = 0;
    // Refuses an incoming call with "486 Busy here".
    virtual void Decline(const CallPtr& call) = 0;
    virtual void EndCall(const CallPtr& call) = 0;
    // Hands the call over to <number>@Server (REFER) without consultation.
    virtual void UnattendedTransfer(const CallPtr& call, const QString& number) = 0;
    // Sends one of 0-9, *, #, A-D as a tone inside the audio.
    virtual void SendDtmf(const CallPtr& call, QChar digit) = 0;

    virtual ConferencePtr CreateConference() = 0;
    virtual RecorderPtr CreateRecorder() = 0;

    // Names of the system's sound devices that can record / play, in a stable order.
    virtual QStringList GetWaveInDeviceList() const = 0;
    virtual QStringList GetWaveOutDeviceList() const = 0;
    // Starts the ring tone: `waveFile` in a loop on `outputDevice` (position in the wave-out
    // list, -1 default) until the returned player is freed.
    virtual std::unique_ptr<TRingThread> StartRingTone(const QString& waveFile,
                                                       int outputDevice) = 0;

Q_SIGNALS:
    void OnCall(qvn::CallPtr call);
    void OnAnswer(qvn::CallPtr call);
    void OnBye(qvn::CallPtr call);
    void OnDtmf(qvn::CallPtr call, const QString& digits);
    void OnPlayed(qvn::CallPtr call);
    void OnRegistration(bool registered);

private:
    QString server, user, password, proxy, extension;
};

// The position of the first device called `name` in `devices`, or -1 (the default device)
// for a name that matches none, such as "Default".
int waveDeviceIndex(const QStringList& devices, const QString& name);

} // namespace qvn

Q_DECLARE_METATYPE(qvn::CallPtr)
