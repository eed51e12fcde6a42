/*
 * Wraps one call of the library behind the interface the program uses. The device, muting and
 * recorder setters store their value and pass it on when the call is far enough along;
 * applyMedia() repeats all three once the audio streams run. finish() freezes the duration and
 * lets the recorder take its copy before the destructor deletes the call's own file.
 */
#include "telephony/sip/LinphoneCall.h"

#include "telephony/sip/LinphoneConference.h"
#include "telephony/sip/LinphoneRecorder.h"
#include "telephony/sip/LinphoneSipClient.h"

#include <QFile>
#include <QRandomGenerator>
#include <limits>

namespace qvn {

namespace {

QString userOf(const std::shared_ptr<const linphone::Address>& address) {
    if (!address)
        return {};
    const std::string user = address->getUsername();
    return QString::fromStdString(user.empty() ? address->getDomain() : user);
}

// Null, or an implementation of another client, gives nullptr; the result is borrowed from ptr.
template <class T> T* own(const std::shared_ptr<auto>& ptr) {
    return dynamic_cast<T*>(ptr.get());
}

} // namespace

// The initializers read this->call because the parameter has already been moved from.
LinphoneCall::LinphoneCall(LinphoneSipClient* owner, std::shared_ptr<linphone::Call> call,
                           int sessionNo)
    : owner(owner)
    , call(std::move(call))
    , type(this->call->getDir() == linphone::Call::Dir::Incoming ? ctIncoming : ctOutgoing)
    , sessionId(QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max()))
    , sessionNo(sessionNo)
    , remoteUser(userOf(this->call->getRemoteAddress())) {}

LinphoneCall::~LinphoneCall() {
    const auto params = call->getParams();
    const std::string recordFile = params ? params->getRecordFile() : std::string();
    if (!recordFile.empty())
        QFile::remove(QString::fromStdString(recordFile));
}

int LinphoneCall::Duration() const {
    return finalDuration >= 0 ? finalDuration : call->getDuration();
}

void LinphoneCall::Answer() {
    if (state != csRinging || type != ctIncoming || !owner)
        return;
    call->acceptWithParams(owner->audioOnlyParams(call));
}

void LinphoneCall::setAudioInDeviceID(int device) {
    inDevice = device;
    // In other states the number waits for applyMedia().
    if (state == csActive || state == csHold)
        applyDevices();
}

void LinphoneCall::setAudioOutDeviceID(int device) {
    outDevice = device;
    if (state == csActive || state == csHold)
        applyDevices();
}

void LinphoneCall::setEnableAudioOut(bool enable) {
    audioOut = enable;
    if (state != csInactive)
        call->setSpeakerMuted(!audioOut);
}

void LinphoneCall::setConference(const ConferencePtr& value) {
    if (value == conference)
        return;
    if (auto* old = own<LinphoneConference>(conference))
        old->remove(call);
    conference = value;
    if (auto* joined = own<LinphoneConference>(conference); joined && state != csInactive)
        joined->add(call);
}

void LinphoneCall::setRecorder(const RecorderPtr& value) {
    if (value == recorder)
        return;
    // The old recorder copies its audio away before the new one starts recording the same call.
    if (auto* old = own<LinphoneRecorder>(recorder))
        old->detach();
    recorder = value;
    // Without running media attach() merely remembers the call; applyRecording() starts it later.
    if (auto* attached = own<LinphoneRecorder>(recorder); attached && state != csInactive)
        attached->attach(call, state == csActive || state == csHold);
}

void LinphoneCall::applyMedia() {
    applyDevices();
    call->setSpeakerMuted(!audioOut);
    applyRecording();
}

void LinphoneCall::applyDevices() {
    if (!owner)
        return;
    // No matching device, as for the initial -1, leaves the library's choice in place.
    if (auto device = owner->waveDevice(inDevice, true))
        call->setInputAudioDevice(device);
    if (auto device = owner->waveDevice(outDevice, false))
        call->setOutputAudioDevice(device);
}

void LinphoneCall::applyRecording() {
    if (auto* attached = own<LinphoneRecorder>(recorder))
        attached->attach(call, true);
}

void LinphoneCall::finish() {
    // stop() may finish a call whose end was already reported; the first duration stays.
    if (finalDuration < 0)
        finalDuration = call->getDuration();
    if (auto* attached = own<LinphoneRecorder>(recorder))
        attached->detach();
}

} // namespace qvn
