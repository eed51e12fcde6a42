#include "telephony/sip/LinphoneSipClient.h"

#include "base/Error.h"
#include "telephony/TelephonyLog.h"
#include "telephony/sip/LinphoneCall.h"
#include "telephony/sip/LinphoneConference.h"
#include "telephony/sip/LinphoneRecorder.h"
#include "telephony/sip/LinphoneRingTone.h"
#include "telephony/sip/SipLogSink.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace qvn {

namespace {

// iterate() periods. With the SIP socket watched, arriving messages wake iterate() at once and
// the idle period only runs the library's timers, of which an idle registered account has just
// the registration refresh, due minutes ahead; without, it is the signalling delay.
constexpr int busyPollMs = 5;
constexpr int idlePollMs = 20;
constexpr int watchedIdlePollMs = 1000;
constexpr int registrationExpires = 3600;
constexpr int startTimeoutMs = 3000;
constexpr int unregisterTimeoutMs = 10000;
constexpr int shutdownTimeoutMs = 3000;
constexpr int memoryReturnDelayMs = 2000;

// A plugin folder that holds nothing.
constexpr const char* noMediaPlugins = "/nonexistent";

// Audio codecs offered, in this order.
const char* const offeredCodecs[] = {"PCMA", "PCMU", "GSM"};

// ALSA lists its cards in this file and writes "no soundcards" when there are none. A file that
// cannot be opened counts as no hardware, and the constructor then switches to file audio.
bool hasSoundHardware() {
    QFile cards(QStringLiteral("/proc/asound/cards"));
    if (!cards.open(QIODevice::ReadOnly))
        return false;
    return !cards.readAll().contains("no soundcards");
}

std::string std8(const QString& text) {
    return text.toStdString();
}

// The local IPv4 address the system would send from to `peer`; connecting a datagram socket
// sends nothing. Null when there is no route.
QHostAddress localAddressTowards(const QHostAddress& peer) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return {};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(5060);
    to.sin_addr.s_addr = htonl(peer.toIPv4Address());
    sockaddr_in local{};
    socklen_t length = sizeof local;
    QHostAddress result;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
        result = QHostAddress(ntohl(local.sin_addr.s_addr));
    ::close(fd);
    return result;
}

} // namespace

// Forwards the library's callbacks to the client.
class CoreEvents : public linphone::CoreListener {
public:
    // The pointer is not owned; the client's destructor removes this listener from the core before
    // the client is gone.
    explicit CoreEvents(LinphoneSipClient* client)
        : client(client) {}

    void onCallStateChanged(const std::shared_ptr<linphone::Core>&,
                            const std::shared_ptr<linphone::Call>& call,
                            linphone::Call::State state, const std::string&) override {
        client->callStateChanged(call, state);
    }
    void onAccountRegistrationStateChanged(const std::shared_ptr<linphone::Core>&,
                                           const std::shared_ptr<linphone::Account>& account,
                                           linphone::RegistrationState state,
                                           const std::string&) override {
        // Register() replaces the account each time. A late "cleared" from the replaced one would
        // otherwise be reported as the loss of the new registration.
        if (account == client->account)
            client->registrationChanged(state);
    }
    void onDtmfReceived(const std::shared_ptr<linphone::Core>&,
                        const std::shared_ptr<linphone::Call>& call, int dtmf) override {
        client->dtmfReceived(call, dtmf);
    }
    void onAuthenticationRequested(const std::shared_ptr<linphone::Core>&,
                                   const std::shared_ptr<linphone::AuthInfo>& info,
                                   linphone::AuthMethod) override {
        client->authenticationRequested(info);
    }

private:
    LinphoneSipClient* client;
};

LinphoneSipClient::LinphoneSipClient(SipClientOptions opts, QObject* parent)
    : TSipClient(parent)
    , options(std::move(opts)) {
    qRegisterMetaType<qvn::CallPtr>();
    if (!hasSoundHardware())
        options.fileAudio = true;
    poll.setTimerType(Qt::PreciseTimer);
    connect(&poll, &QTimer::timeout, this, &LinphoneSipClient::iterate);
    connect(&sipInput, &UdpPortWatch::readable, this, &LinphoneSipClient::iterate);
    memoryReturn.setSingleShot(true);
    memoryReturn.setInterval(memoryReturnDelayMs);
    connect(&memoryReturn, &QTimer::timeout, this, &LinphoneSipClient::returnFreedMemory);
    createCore();
}

LinphoneSipClient::~LinphoneSipClient() {
    stop();
    // Comes after stop(), so that states reported while calls are ended and the account is
    // unregistered still arrive here.
    if (core)
        core->removeListener(events);
}

void LinphoneSipClient::createCore() {
    installSipLogSink();
    auto factory = linphone::Factory::get();
    // The media plugins are video ones (an OpenGL display): loading them costs some megabytes
    // of memory for an audio-only phone.
    factory->setMspluginsDir(noMediaPlugins);
    // A configuration that lives only in memory: the account password never reaches a file.
    auto config = factory->createConfigFromString("");
    config->setString("sip", "bind_address", std8(options.bindAddress));
    config->setInt("sip", "register_only_when_network_is_up", 0);
    // The library's own network check calls a machine without a default route offline and then
    // drops the registration without telling the registrar, which keeps routing calls here for
    // an hour; the registrar's answers tell whether it is reachable.
    config->setInt("sip", "auto_net_state_mon", 0);
    config->setInt("sip", "guess_hostname", 1);
    config->setInt("misc", "max_calls", 16);
    config->setString("misc", "uuid", "0"); // no instance id: one device per workstation
    config->setString("storage", "call_logs_db_uri", "null");
    config->setString("storage", "uri", "null");
    config->setString("misc", "zrtp_secrets_file", "null");
    config->setString("sound", "local_ring", "");
    config->setString("sound", "remote_ring", "");
    config->setString("sound", "ringback_tone", "");
    config->setString("sound", "hold_music", "");
    // No busy or call-ended tones of the library's own: each runs a tone player whose teardown
    // blocks the next incoming call, before its 180 Ringing, for up to a tick of its audio thread.
    config->setInt("sound", "tone_indications", 0);
    config->setInt("sound", "echocancellation", 0);
    config->setInt("video", "capture", 0);
    config->setInt("video", "display", 0);
    core = factory->createCoreWithConfig(config, nullptr);
    events = std::make_shared<CoreEvents>(this);
    core->addListener(events);
    core->enableAutoIterate(false);
    core->setUserAgent("Quorvin", QUORVIN_VERSION);
}

void LinphoneSipClient::setActive(bool active) {
    if (active == Active())
        return;
    if (!active) {
        stop();
        return;
    }
    core->getConfig()->setString("sip", "bind_address", std8(listenAddress()));
    core->start();
    // The start completes inside iterate(), usually the first; the event loop runs meanwhile.
    core->iterate();
    if (!iterateUntil(startTimeoutMs,
                      [this] { return core->getGlobalState() == linphone::GlobalState::On; })) {
        stop();
        throw Error(QStringLiteral("Die SIP-Komponente konnte nicht gestartet werden."));
    }
    configureStartedCore();
    core->iterate(); // opens the listening sockets before the first request
    sipInput.follow(boundSipPort());
    updatePollInterval();
    poll.start();
    memoryReturn.start();
}

// The library's start and each call leave much freed memory scattered over the heap, which the
// allocator keeps unless asked, while the phone then waits idle for hours. Returned once the
// phone has been without calls for a while, so a run of calls is not slowed by it.
void LinphoneSipClient::returnFreedMemory() {
    if (calls.empty())
        malloc_trim(0);
}

bool LinphoneSipClient::iterateUntil(int timeoutMs, const std::function<bool()>& done) {
    if (done())
        return true;
    poll.setInterval(busyPollMs);
    poll.start();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    const auto previous = std::exchange(waiting, Wait{&loop, done});
    loop.exec();
    waiting = previous;
    return done();
}

// Calls come only through the proxy or the registrar: listening on the one address that leads
// there keeps the softphone off the machine's other networks.
QString LinphoneSipClient::listenAddress() const {
    if (options.bindAddress != QLatin1String("0.0.0.0"))
        return options.bindAddress;
    const QString server = Proxy().trimmed().isEmpty() ? Server() : Proxy();
    const QHostAddress host(TrustedSipPeers::hostOf(server));
    if (host.protocol() != QAbstractSocket::IPv4Protocol)
        return options.bindAddress;
    const QHostAddress local = localAddressTowards(host);
    return local.isNull() ? options.bindAddress : local.toString();
}

// Settings the library ignores before start().
void LinphoneSipClient::configureStartedCore() {
    auto transports = linphone::Factory::get()->createTransports();
    transports->setUdpPort(options.sipPort);
    transports->setTcpPort(0);
    transports->setTlsPort(0);
    transports->setDtlsPort(0);
    core->setTransports(transports);
    // Kamailio's public GRUU carries no port and breaks ACK and BYE on other ports than 5060.
    core->removeSupportedTag("gruu");
    core->enableIpv6(false);
    core->enableVideoCapture(false);
    core->enableVideoDisplay(false);
    // Audio only: the default policy would still plan video for every call.
    auto videoPolicy = linphone::Factory::get()->createVideoActivationPolicy();
    videoPolicy->setAutomaticallyInitiate(false);
    videoPolicy->setAutomaticallyAccept(false);
    core->setVideoActivationPolicy(videoPolicy);
    // A phone only: no messages, no presence of friends.
    core->disableChat(linphone::Reason::NotAcceptable);
    core->enableFriendListSubscription(false);
    core->enableKeepAlive(false);
    core->setNetworkReachable(true); // no check of its own: see createCore()
    core->setIncTimeout(options.ringLimitSeconds);
    core->setNortpTimeout(options.noRtpSeconds);
    core->setRing("");
    core->setRingback("");
    core->setRemoteRingbackTone("");
    core->enableEchoCancellation(false);
    // DTMF as tones inside the audio.
    core->setUseRfc2833ForDtmf(false);
    core->setUseInfoForDtmf(false);
    core->setUseFiles(options.fileAudio);
    core->setPlayFile("");

    std::list<std::shared_ptr<linphone::PayloadType>> ordered;
    auto all = core->getAudioPayloadTypes();
    for (const char* name : offeredCodecs) {
        for (const auto& pt : all) {
            if (pt->getMimeType() == name && pt->getClockRate() == 8000) {
                pt->enable(true);
                ordered.push_back(pt);
            }
        }
    }
    for (const auto& pt : all) {
        if (std::find(ordered.begin(), ordered.end(), pt) == ordered.end()) {
            pt->enable(false);
            ordered.push_back(pt);
        }
    }
    core->setAudioPayloadTypes(ordered);
    for (const auto& pt : core->getVideoPayloadTypes())
        pt->enable(false);
    for (const auto& pt : core->getTextPayloadTypes())
        pt->enable(false);
}

void LinphoneSipClient::stop() {
    if (core && core->getGlobalState() == linphone::GlobalState::On) {
        endCallsAndUnregister();
        sipInput.stop(); // before the library closes the socket
        // The library ends its tasks inside iterate(); its plain stop() waits for them with the
        // event loop standing still.
        core->stopAsync();
        if (!iterateUntil(shutdownTimeoutMs,
                          [this] { return core->getGlobalState() == linphone::GlobalState::Off; }))
            core->stop();
    }
    poll.stop();
    sipInput.stop(); // before the library frees the socket
    account.reset();
}

void LinphoneSipClient::endCallsAndUnregister() {
    // Calls ended by switching off are ended here, not by the remote party: no OnBye.
    for (auto& [key, call] : calls) {
        if (call->State() != csInactive)
            call->setState(csDisconnecting);
    }
    core->terminateAllCalls();
    for (auto& [key, call] : calls) {
        call->setState(csInactive);
        call->finish();
    }
    calls.clear();
    // The registrar forgets us now rather than when the registration expires. The wait is
    // bounded, as this also runs when the program ends; the registrar's challenge of the
    // de-registration is answered inside it.
    if (Registered()) {
        UnRegister();
        iterateUntil(unregisterTimeoutMs, [this] {
            const auto state = account->getState();
            return state == linphone::RegistrationState::Cleared ||
                   state == linphone::RegistrationState::Failed ||
                   state == linphone::RegistrationState::None;
        });
    }
}

bool LinphoneSipClient::Active() const {
    return core && core->getGlobalState() == linphone::GlobalState::On;
}

bool LinphoneSipClient::Registered() const {
    return account && account->getState() == linphone::RegistrationState::Ok;
}

void LinphoneSipClient::requireActive() const {
    if (!Active())
        throw Error(QStringLiteral("Die SIP-Komponente ist nicht eingeschaltet."));
}

// The host part of the server setting, without its port: "pbx.example:5070" gives "pbx.example".
// The result is empty if the setting cannot be parsed.
QString LinphoneSipClient::serverRealm() const {
    auto address = linphone::Factory::get()->createAddress(std8("sip:" + Server()));
    return address ? QString::fromStdString(address->getDomain()) : QString();
}

std::shared_ptr<linphone::Address> LinphoneSipClient::addressOf(const QString& number) const {
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty())
        throw Error(QStringLiteral("Keine wählbare Nummer gefunden!"));
    auto address = linphone::Factory::get()->createAddress(std8("sip:" + Server()));
    if (!address)
        throw Error(QStringLiteral("Der SIP-Server \"%1\" ist ungültig.").arg(Server()));
    // Set as the user part, escaped by the library: the number cannot change the address.
    address->setUsername(std8(trimmed));
    return address;
}

void LinphoneSipClient::Register() {
    requireActive();
    const QString realm = serverRealm();
    if (Server().trimmed().isEmpty() || realm.isEmpty())
        throw Error(QStringLiteral("Der SIP-Server \"%1\" ist ungültig.").arg(Server()));
    maskInSipLog(Password());
    auto factory = linphone::Factory::get();
    auto identity = addressOf(User());
    const QString proxyText = Proxy().trimmed().isEmpty() ? Server() : Proxy().trimmed();
    auto server = factory->createAddress(
        std8(proxyText.startsWith(QLatin1String("sip:")) ? proxyText : "sip:" + proxyText));
    if (!server)
        throw Error(QStringLiteral("Der SIP-Proxy \"%1\" ist ungültig.").arg(proxyText));

    if (account) {
        core->removeAccount(account);
        account.reset();
    }
    core->clearAllAuthInfo();
    // Only challenges of the server's own realm are answered: a peer that challenges one of
    // our requests with another realm gets no digest made from the password.
    core->addAuthInfo(
        factory->createAuthInfo(std8(User()), "", std8(Password()), "", std8(realm), std8(realm)));
    auto params = core->createAccountParams();
    params->setIdentityAddress(identity);
    params->setServerAddress(server);
    params->enableOutboundProxy(!Proxy().trimmed().isEmpty());
    params->setExpires(registrationExpires);
    params->enableRegister(true);
    account = core->createAccount(params);
    core->addAccount(account);
    core->setDefaultAccount(account);
    callSources.trust({Server(), proxyText});
    updatePollInterval();
}

// Asks for the removal without waiting for it; the outcome arrives in registrationChanged(). The
// account object stays until stop() or the next Register(). Without an active core or an account
// nothing happens.
void LinphoneSipClient::UnRegister() {
    if (!Active() || !account)
        return;
    // The changed settings go into a copy, which setParams() then puts in force.
    auto params = account->getParams()->clone();
    params->enableRegister(false);
    account->setParams(params);
    updatePollInterval();
}

// Used for both directions: Call() passes no call, Answer() passes the one it accepts. The counter
// gives each use its own file name, and the call's destructor deletes the file.
std::shared_ptr<linphone::CallParams>
LinphoneSipClient::audioOnlyParams(const std::shared_ptr<linphone::Call>& call) {
    auto params = core->createCallParams(call);
    params->enableVideo(false);
    // The recorder opens with the audio stream, so every call gets its file from the start;
    // it stays empty unless a recorder is attached.
    params->setRecordFile(
        recordings.filePath(QStringLiteral("anruf-%1.wav").arg(++recordFileCounter)).toStdString());
    return params;
}

CallPtr LinphoneSipClient::Call(const QString& number, int inputDevice, int outputDevice) {
    requireActive();
    auto address = addressOf(number);
    auto lcall = core->inviteAddressWithParams(address, audioOnlyParams(nullptr));
    if (!lcall)
        throw Error(QStringLiteral("Der Anruf an %1 konnte nicht aufgebaut werden.").arg(number));
    // The library may report the first states while the invitation is being sent, and
    // callStateChanged() has then created the wrapper. wrap() returns that same one, or creates it
    // now.
    auto call = wrap(lcall);
    // Before the media runs the device numbers are just stored; applyMedia() sets them on the
    // library's call.
    call->setAudioInDeviceID(inputDevice);
    call->setAudioOutDeviceID(outputDevice);
    updatePollInterval();
    return call;
}

// Null and calls of another client are refused here, so the methods below can use the result
// unchecked.
std::shared_ptr<LinphoneCall> LinphoneSipClient::mine(const CallPtr& call) const {
    auto own = std::dynamic_pointer_cast<LinphoneCall>(call);
    if (!own)
        throw Error(QStringLiteral("Unbekannter Anruf."));
    return own;
}

void LinphoneSipClient::Hold(const CallPtr& call) {
    auto own = mine(call);
    // The state does not change here; it becomes csHold when the library reports Pausing or
    // Paused. A refused pause is made up for in StreamsRunning.
    if (own->State() == csActive && own->linphoneCall()->pause() != 0)
        own->holdPending = true;
}

void LinphoneSipClient::UnHold(const CallPtr& call) {
    auto own = mine(call);
    // The library's next state report sets the call back to csActive.
    if (own->State() == csHold)
        own->linphoneCall()->resume();
}

void LinphoneSipClient::Decline(const CallPtr& call) {
    auto own = mine(call);
    if (own->State() == csInactive)
        return;
    // Set before the library is told, so that an end reported from within the call counts as ours
    // and sends no OnBye.
    own->setState(csDisconnecting);
    own->linphoneCall()->decline(linphone::Reason::Busy);
}

void LinphoneSipClient::EndCall(const CallPtr& call) {
    auto own = mine(call);
    if (own->State() == csInactive)
        return;
    // Marked first for the same reason as in Decline().
    own->setState(csDisconnecting);
    own->linphoneCall()->terminate();
}

void LinphoneSipClient::UnattendedTransfer(const CallPtr& call, const QString& number) {
    auto own = mine(call);
    if (own->State() != csActive)
        return;
    // An unusable number throws here, while the call is still marked active.
    auto target = addressOf(number);
    // Set before the request and taken back if the library refuses it. Once set, StreamsRunning
    // does not turn it back into csActive.
    own->setState(csTransferring);
    if (own->linphoneCall()->transferTo(target) != linphone::Status(0)) {
        own->setState(csActive);
        throw Error(QStringLiteral("Die Weiterleitung an %1 ist fehlgeschlagen.").arg(number));
    }
}

void LinphoneSipClient::SendDtmf(const CallPtr& call, QChar digit) {
    auto own = mine(call);
    const QChar upper = digit.toUpper();
    // Lower case a to d is accepted through toUpper(). A wrong character throws in any state,
    // whereas a valid one outside an active call is dropped silently.
    if (!QStringLiteral("0123456789*#ABCD").contains(upper))
        throw Error(QStringLiteral("\"%1\" ist kein Tonwahlzeichen.").arg(digit));
    if (own->State() == csActive)
        own->linphoneCall()->sendDtmf(upper.toLatin1());
}

ConferencePtr LinphoneSipClient::CreateConference() {
    requireActive();
    auto params = core->createConferenceParams();
    params->enableVideo(false);
    // We take part in the conference ourselves, besides mixing the calls.
    params->enableLocalParticipant(true);
    auto conference = core->createConferenceWithParams(params);
    if (!conference)
        throw Error(QStringLiteral("Die Konferenz konnte nicht angelegt werden."));
    return std::make_shared<LinphoneConference>(conference);
}

RecorderPtr LinphoneSipClient::CreateRecorder() {
    if (!recordings.isValid())
        throw Error(QStringLiteral("Kein Ordner für Aufzeichnungen verfügbar."));
    // The prefix differs from that of the call files in the same folder, so a recorder never
    // copies a call's file onto itself.
    return std::make_shared<LinphoneRecorder>(
        recordings.filePath(QStringLiteral("aufzeichnung-%1.wav").arg(++recorderCounter)));
}

// Defines the numbering of devices: the name lists and waveDevice() both go through it, so a
// position in a list is the number to pass. Numbers shift when the set of devices changes.
std::list<std::shared_ptr<linphone::AudioDevice>>
LinphoneSipClient::devicesWith(bool capture) const {
    const auto wanted = capture ? linphone::AudioDevice::Capabilities::CapabilityRecord
                                : linphone::AudioDevice::Capabilities::CapabilityPlay;
    std::list<std::shared_ptr<linphone::AudioDevice>> result;
    for (const auto& device : core->getExtendedAudioDevices()) {
        if (device->hasCapability(wanted))
            result.push_back(device);
    }
    return result;
}

std::shared_ptr<linphone::AudioDevice> LinphoneSipClient::waveDevice(int index,
                                                                     bool capture) const {
    // A negative number means that no device was chosen.
    if (index < 0)
        return nullptr;
    // The index counts down to zero: 2 is compared as 2, 1 and 0, which returns the third device.
    // A number past the end gives null.
    for (const auto& device : devicesWith(capture)) {
        if (index-- == 0)
            return device;
    }
    return nullptr;
}

QStringList LinphoneSipClient::GetWaveInDeviceList() const {
    QStringList names;
    for (const auto& device : devicesWith(true))
        names << QString::fromStdString(device->getId());
    return names;
}

QStringList LinphoneSipClient::GetWaveOutDeviceList() const {
    QStringList names;
    for (const auto& device : devicesWith(false))
        names << QString::fromStdString(device->getId());
    return names;
}

// The caller owns the tone, and destroying it stops the sound. An object also comes back when the
// wave cannot be played; that is merely logged.
std::unique_ptr<TRingThread> LinphoneSipClient::StartRingTone(const QString& waveFile,
                                                              int outputDevice) {
    auto device = waveDevice(outputDevice, false);
    auto ring = std::make_unique<LinphoneRingTone>(core, device ? device->getId() : std::string(),
                                                   waveFile);
    // The tone belongs to no call, hence the null. The connection ends with the tone or with this
    // client, whichever goes first.
    connect(ring.get(), &LinphoneRingTone::played, this, [this] { Q_EMIT OnPlayed(nullptr); });
    return ring;
}

int LinphoneSipClient::boundSipPort() const {
    if (!Active())
        return 0;
    return core->getTransportsUsed()->getUdpPort();
}

void LinphoneSipClient::iterate() {
    if (!core)
        return;
    core->iterate();
    // Without the watch an INVITE waits for the next poll, on average half the idle period.
    sipInput.follow(boundSipPort());
    updatePollInterval();
    if (waiting.loop && waiting.done())
        waiting.loop->quit();
}

void LinphoneSipClient::updatePollInterval() {
    if (!Active() || waiting.loop)
        return;
    const bool busy =
        !calls.empty() || (account && account->getState() == linphone::RegistrationState::Progress);
    const int wanted = busy ? busyPollMs : sipInput.watching() ? watchedIdlePollMs : idlePollMs;
    if (poll.interval() != wanted)
        poll.setInterval(wanted);
}

// Queues the function for the event loop. It runs after the library's callback has returned, in
// the order posted, and is dropped if the client is deleted first. The functions hold the call by
// shared pointer, so it outlives its map entry.
template <class F> void LinphoneSipClient::post(F&& emitter) {
    QMetaObject::invokeMethod(this, std::forward<F>(emitter), Qt::QueuedConnection);
}

std::shared_ptr<LinphoneCall> LinphoneSipClient::wrap(const std::shared_ptr<linphone::Call>& call) {
    // The key is the address of the library's underlying call object. The wrapper holds a
    // reference to that call, so the address cannot be reused while the entry exists.
    auto& slot = calls[call->cPtr()];
    if (!slot)
        slot = std::make_shared<LinphoneCall>(this, call, ++sessionCounter);
    return slot;
}

void LinphoneSipClient::callStateChanged(const std::shared_ptr<linphone::Call>& lcall,
                                         linphone::Call::State state) {
    using S = linphone::Call::State;
    const bool over = state == S::End || state == S::Error || state == S::Released;
    if (over && calls.find(lcall->cPtr()) == calls.end())
        return;
    if (state == S::IncomingReceived && refusedAsStranger(lcall))
        return;
    auto call = wrap(lcall);
    if (state == S::IncomingReceived)
        endWhenTheInviteExpires(call);
    const SipCallState before = call->State();
    if (over) {
        if (before != csInactive) {
            call->setState(csInactive);
            call->finish();
            if (before != csDisconnecting)
                post([this, call] {
                    if (call->CallType() == ctOutgoing || call->announced)
                        Q_EMIT OnBye(call);
                });
        }
        if (state == S::Released) {
            calls.erase(lcall->cPtr());
            if (calls.empty())
                memoryReturn.start();
        }
        updatePollInterval();
        return;
    }
    // A call we are ending keeps csDisconnecting until the library reports its end.
    if (before != csDisconnecting)
        applyCallState(call, state);
    updatePollInterval();
}

// Refused with 403 Forbidden: the caller is known to be no one the account takes calls from,
// which no other offer (488 is about the media) or authentication would change. Refused ones
// take no line, are not reported and are not journaled.
bool LinphoneSipClient::refusedAsStranger(const std::shared_ptr<linphone::Call>& lcall) {
    const QString via = QString::fromStdString(lcall->getRemoteParams()->getCustomHeader("Via"));
    if (callSources.sentByTrusted(via))
        return false;
    qCWarning(lcSip).noquote() << QStringLiteral("Anruf von %1 abgewiesen: nicht über den "
                                                 "SIP-Server gekommen (Via: %2)")
                                      .arg(QString::fromStdString(lcall->getRemoteContact()), via);
    lcall->decline(linphone::Reason::Forbidden);
    return true;
}

// The caller may bound how long its INVITE stands (Expires, in seconds). Past that the call is
// over for the caller, whose side may never tell us; it is ended with "487 Request Terminated".
// The ring limit covers INVITEs without Expires: the library declines those itself.
void LinphoneSipClient::endWhenTheInviteExpires(const std::shared_ptr<LinphoneCall>& call) {
    bool valid = false;
    const int seconds =
        QString::fromStdString(call->linphoneCall()->getRemoteParams()->getCustomHeader("Expires"))
            .trimmed()
            .toInt(&valid);
    if (!valid || seconds < 0 || seconds >= options.ringLimitSeconds)
        return;
    QTimer::singleShot(seconds * 1000, this, [weak = std::weak_ptr<LinphoneCall>(call)] {
        const auto expired = weak.lock();
        if (!expired || expired->State() != csRinging)
            return;
        auto reason = linphone::Factory::get()->createErrorInfo();
        reason->setProtocol("SIP");
        reason->setProtocolCode(487);
        reason->setPhrase("Request Terminated");
        expired->linphoneCall()->declineWithErrorInfo(reason);
    });
}

void LinphoneSipClient::applyCallState(const std::shared_ptr<LinphoneCall>& call,
                                       linphone::Call::State state) {
    using S = linphone::Call::State;
    switch (state) {
    case S::IncomingReceived:
        call->setState(csRinging);
        // Also a caller who gave up before the event loop got here is reported, so that the
        // journal keeps the missed call; its end follows.
        post([this, call] {
            call->announced = true;
            Q_EMIT OnCall(call);
        });
        break;
    case S::OutgoingInit:
    case S::OutgoingProgress:
        call->setState(csConnecting);
        break;
    // Early media counts as ringing too, and Answer() needs csRinging to accept an incoming call.
    case S::OutgoingRinging:
    case S::OutgoingEarlyMedia:
    case S::IncomingEarlyMedia:
        call->setState(csRinging);
        break;
    case S::Connected:
        call->setState(csActive);
        // The flag limits OnAnswer to one per call; an incoming call sends none, as we answer it
        // ourselves.
        if (call->CallType() == ctOutgoing && !call->answered) {
            call->answered = true;
            post([this, call] { Q_EMIT OnAnswer(call); });
        }
        break;
    case S::StreamsRunning:
        if (call->State() != csTransferring)
            call->setState(csActive);
        // The streams also start again after a hold, so this runs repeatedly; a recorder that is
        // already recording ignores the second attach().
        call->applyMedia();
        // The flag is cleared as it is read, so the postponed hold is requested once and not at
        // each restart of the streams.
        if (std::exchange(call->holdPending, false))
            call->linphoneCall()->pause();
        break;
    case S::Pausing:
    case S::Paused:
        call->setState(csHold);
        break;
    // csHold stands for our own hold alone. When the other side pauses, the call stays active
    // here, and UnHold() has nothing to resume.
    case S::Resuming:
    case S::PausedByRemote:
        call->setState(csActive);
        break;
    case S::Referred:
        call->setState(csAutTransferring);
        break;
    // Other reports leave the state unchanged.
    default:
        break;
    }
}

void LinphoneSipClient::registrationChanged(linphone::RegistrationState state) {
    using R = linphone::RegistrationState;
    // Only final results are signalled; intermediate states just affect the poll period below.
    if (state == R::Ok || state == R::Failed || state == R::Cleared) {
        const bool registered = state == R::Ok;
        post([this, registered] { Q_EMIT OnRegistration(registered); });
    }
    updatePollInterval();
}

void LinphoneSipClient::dtmfReceived(const std::shared_ptr<linphone::Call>& lcall, int dtmf) {
    // Looked up rather than wrapped, so a tone cannot create an entry for an unknown call.
    auto it = calls.find(lcall->cPtr());
    if (it == calls.end())
        return;
    auto call = it->second;
    // The library passes the character code: 53 becomes "5".
    const QString digits(QChar(static_cast<char16_t>(dtmf)));
    post([this, call, digits] { Q_EMIT OnDtmf(call, digits); });
}

// Reached when no stored credentials fit a challenge. Register() ties them to the host part of the
// server setting, so a server "pbx.example" that challenges with another realm ends up here; the
// log names both.
void LinphoneSipClient::authenticationRequested(const std::shared_ptr<linphone::AuthInfo>& info) {
    qCWarning(lcSip).noquote() << QStringLiteral("Anmeldeaufforderung für den Bereich \"%1\" "
                                                 "nicht beantwortet (Server-Bereich \"%2\")")
                                      .arg(QString::fromStdString(info->getRealm()), serverRealm());
}

} // namespace qvn
