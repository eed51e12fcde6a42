/*
 * Plays both ends of a telephone call in memory. The client's operations write a line to
 * `operations` and change the fields of a FakeCall at once, while the `remote...` methods change
 * the same calls from the other side. Signals go through post(), so a test sees the new state
 * immediately but gets the signal only once the event loop runs. The client keeps no list of its
 * calls; whoever holds the pointer, or a signal still queued, keeps a call alive.
 */
#include "FakeSipClient.h"

#include "base/Error.h"

namespace qvn {

namespace {

// Counts itself in `ringing` for as long as it exists. The counter is shared, so a tone may
// outlive the client that started it.
class FakeRingTone : public TRingThread {
public:
    explicit FakeRingTone(std::shared_ptr<int> counter)
        : counter(std::move(counter)) {
        // Needs `this->`: the plain name is the parameter, which is already moved from and
        // therefore null.
        ++*this->counter;
    }
    ~FakeRingTone() override { --*counter; }

private:
    std::shared_ptr<int> counter;
};

} // namespace

void FakeRecorder::Save(const QString& path) {
    // The flag stays set after the recorder is taken off a call, so saving after the call has
    // ended works. Only the path is kept; no file is written.
    if (!attachedOnce)
        throw Error(QStringLiteral("Es wurde nichts aufgezeichnet."));
    savedTo = path;
}

void FakeCall::Answer() {
    // Outgoing calls and calls in another state are left as they are, without an error.
    if (state == csRinging && type == ctIncoming)
        state = csActive;
}

void FakeCall::setConference(const ConferencePtr& value) {
    // Leaving comes before joining, so setting the same conference again goes from 1 to 0 and back
    // to 1. A null value only leaves.
    if (auto* old = dynamic_cast<FakeConference*>(conference.get()))
        --old->participants;
    conference = value;
    if (auto* joined = dynamic_cast<FakeConference*>(conference.get()))
        ++joined->participants;
}

void FakeCall::setRecorder(const RecorderPtr& value) {
    recorder = value;
    if (auto* attached = dynamic_cast<FakeRecorder*>(recorder.get()))
        attached->attachedOnce = true;
}

// Joins the operation, the session number and the argument with blanks and leaves out what is
// missing. The first call, to 200 on devices 0 and 1, gives "Call 1 200 0 1".
void FakeSipClient::record(const QString& operation, const CallPtr& call, const QString& argument) {
    QStringList parts{operation};
    if (call)
        parts << QString::number(call->SessionNo());
    if (!argument.isEmpty())
        parts << argument;
    operations << parts.join(QLatin1Char(' '));
}

// Gives access to the writable fields behind an ICall. A null pointer fails the cast too, so it
// ends in the same exception as a foreign call.
std::shared_ptr<FakeCall> FakeSipClient::fake(const CallPtr& call) const {
    auto own = std::dynamic_pointer_cast<FakeCall>(call);
    if (!own)
        throw Error(QStringLiteral("Unbekannter Anruf."));
    return own;
}

std::shared_ptr<FakeCall> FakeSipClient::newCall(SipCallType type, const QString& remoteUser) {
    auto call = std::make_shared<FakeCall>();
    call->type = type;
    // Counted up before use: the first call gets number 1 and id 1001. The two differ, so a test
    // notices when one is used for the other. The state stays csInactive until the caller sets it.
    call->sessionNo = ++sessionCounter;
    call->sessionId = 1000 + sessionCounter;
    call->remoteUser = remoteUser;
    return call;
}

void FakeSipClient::setActive(bool value) {
    record(value ? QStringLiteral("Active on") : QStringLiteral("Active off"));
    active = value;
    // Switching off drops the registration without an OnRegistration signal, and switching on
    // again does not bring it back.
    if (!active)
        registered = false;
}

void FakeSipClient::Register() {
    if (!active)
        throw Error(QStringLiteral("Die SIP-Komponente ist nicht eingeschaltet."));
    // Written after the check, so a refused attempt leaves no entry.
    record(QStringLiteral("Register"), nullptr, User() + QLatin1Char('@') + Server());
    registered = registerSucceeds;
    // The queued signal carries this copy; an UnRegister() before delivery does not change what it
    // reports.
    const bool result = registered;
    post([this, result] { Q_EMIT OnRegistration(result); });
}

void FakeSipClient::UnRegister() {
    record(QStringLiteral("UnRegister"));
    // The operation is recorded in either case, but the signal is sent only when there was a
    // registration to end.
    if (!registered)
        return;
    registered = false;
    post([this] { Q_EMIT OnRegistration(false); });
}

CallPtr FakeSipClient::Call(const QString& number, int inputDevice, int outputDevice) {
    if (!active)
        throw Error(QStringLiteral("Die SIP-Komponente ist nicht eingeschaltet."));
    // Trimming serves the check alone; the call and the record keep the number as it was passed.
    if (number.trimmed().isEmpty())
        throw Error(QStringLiteral("Keine wählbare Nummer gefunden!"));
    auto call = newCall(ctOutgoing, number);
    // The call stays in this state until remoteAnswers() or another operation moves it on.
    call->state = csConnecting;
    call->inDevice = inputDevice;
    call->outDevice = outputDevice;
    record(QStringLiteral("Call"), call,
           QStringLiteral("%1 %2 %3").arg(number).arg(inputDevice).arg(outputDevice));
    return call;
}

void FakeSipClient::Hold(const CallPtr& call) {
    // Looked up before recording, so an unknown call throws and leaves no entry.
    auto own = fake(call);
    record(QStringLiteral("Hold"), call);
    if (own->state == csActive)
        own->state = csHold;
}

void FakeSipClient::UnHold(const CallPtr& call) {
    auto own = fake(call);
    record(QStringLiteral("UnHold"), call);
    if (own->state == csHold)
        own->state = csActive;
}

void FakeSipClient::Decline(const CallPtr& call) {
    record(QStringLiteral("Decline"), call);
    fake(call)->state = csInactive;
}

void FakeSipClient::EndCall(const CallPtr& call) {
    record(QStringLiteral("EndCall"), call);
    // Once the call is inactive, a later remoteHangsUp() returns early and raises no OnBye.
    fake(call)->state = csInactive;
}

void FakeSipClient::UnattendedTransfer(const CallPtr& call, const QString& number) {
    auto own = fake(call);
    record(QStringLiteral("UnattendedTransfer"), call, number);
    // A held call stays on hold. A transferring call stays so until it is ended from either side.
    if (own->state == csActive)
        own->state = csTransferring;
}

void FakeSipClient::SendDtmf(const CallPtr& call, QChar digit) {
    record(QStringLiteral("SendDtmf"), call, QString(digit));
}

ConferencePtr FakeSipClient::CreateConference() {
    record(QStringLiteral("CreateConference"));
    return std::make_shared<FakeConference>();
}

RecorderPtr FakeSipClient::CreateRecorder() {
    record(QStringLiteral("CreateRecorder"));
    return std::make_shared<FakeRecorder>();
}

std::unique_ptr<TRingThread> FakeSipClient::StartRingTone(const QString& waveFile,
                                                          int outputDevice) {
    record(QStringLiteral("StartRingTone"), nullptr,
           QStringLiteral("%1 %2").arg(waveFile).arg(outputDevice));
    // ringTonesPlaying() goes up here and down again when the caller frees the returned object.
    return std::make_unique<FakeRingTone>(ringing);
}

std::shared_ptr<FakeCall> FakeSipClient::remoteCalls(const QString& remoteUser) {
    auto call = newCall(ctIncoming, remoteUser);
    call->state = csRinging;
    // The lambda holds its own pointer, so the call survives until delivery even if the test drops
    // the returned one.
    post([this, call] { Q_EMIT OnCall(call); });
    return call;
}

void FakeSipClient::remoteAnswers(const CallPtr& call) {
    auto own = fake(call);
    // There is no check of the earlier state, so a test can have any of the fake's calls answered.
    own->state = csActive;
    post([this, own] { Q_EMIT OnAnswer(own); });
}

void FakeSipClient::remoteHangsUp(const CallPtr& call) {
    auto own = fake(call);
    // A second hang-up, or one after EndCall(), raises nothing.
    if (own->state == csInactive)
        return;
    own->state = csInactive;
    post([this, own] { Q_EMIT OnBye(own); });
}

void FakeSipClient::remoteSendsDtmf(const CallPtr& call, const QString& digits) {
    auto own = fake(call);
    post([this, own, digits] { Q_EMIT OnDtmf(own, digits); });
}

void FakeSipClient::ringTonePlayed() {
    post([this] { Q_EMIT OnPlayed(nullptr); });
}

} // namespace qvn
