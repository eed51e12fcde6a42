/*
 * Owns up to four device links and decides when they are made, activated and freed. At start-up
 * createForStoredDevice makes the links, and the timer's activationTick activates them once a call
 * window is set, repeating while TAPI fails. Later changes go through switchDevice,
 * setSoftphoneAsSecondDevice and changeTapiLine, while dial and pickup look up the chosen link and
 * hand the number on. Several steps run the event loop while they wait, so links are held in
 * guarded pointers and looked at again afterwards.
 */
#include "links/DeviceLinks.h"

#include "base/DialUri.h"
#include "base/NumberTranslator.h"
#include "base/Prompter.h"
#include "data/CallJournal.h"
#include "links/BoundedWait.h"
#include "links/TDFMsgTim.h"
#include "links/desk/TFLinkDesk.h"
#include "links/sip/TFLinkSip.h"
#include "links/stap/TFLinkStap.h"
#include "links/tapi/TFLinkTapi.h"
#include "telephony/line/ThbTapiLine.h"
#include "telephony/sip/LinphoneSipClient.h"
#include "widgets/DialogPlacement.h"

#include <QTimer>

namespace qvn {

namespace {
constexpr int FirstTickMs = 3000;
constexpr int RetryMs = 5000;

// The dial form of `text` (a telephone URI as the number it names), or nothing (and the user
// told) when no digit is left.
std::optional<QString> dialable(const QString& text) {
    // The URI is reduced to its number before translation, so the outside-line rules see the plain
    // number.
    const QString dial = TNumbr_translator(dialUriNumber(text)).dial;
    if (dial.isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Keine wählbare Nummer gefunden!"));
        return std::nullopt;
    }
    return dial;
}
} // namespace

DeviceLinks::DeviceLinks(const DeviceLinkSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {
    setObjectName(QStringLiteral("DeviceLinks"));
    TimActivateDevice = new QTimer(this);
    TimActivateDevice->setObjectName(QStringLiteral("TimActivateDevice"));
    TimActivateDevice->setInterval(FirstTickMs);
    // The timer is only prepared here, not started. It repeats by itself, so a tick that finds no
    // call window needs no restart.
    connect(TimActivateDevice, &QTimer::timeout, this,
            [this] { guarded([this] { activationTick(); }); });
}

DeviceLinks::~DeviceLinks() {
    deleteAll();
}

TFLinkTapi* DeviceLinks::tapi() const {
    // The cast holds because createTapi is the one place that fills m_tapi, and it stores a
    // TFLinkTapi. The three getters below rely on the same pairing.
    return static_cast<TFLinkTapi*>(m_tapi.data());
}

TFLinkStap* DeviceLinks::stap() const {
    return static_cast<TFLinkStap*>(m_stap.data());
}

TFLinkSip* DeviceLinks::sip() const {
    return static_cast<TFLinkSip*>(m_sip.data());
}

TFLinkDesk* DeviceLinks::desk() const {
    return static_cast<TFLinkDesk*>(m_desk.data());
}

DeviceLink* DeviceLinks::firstDevice() const {
    // TAPI goes before STAP and STAP before the desk phone if more than one exists; the result is
    // null when none does.
    if (m_tapi)
        return m_tapi;
    return m_stap ? m_stap.data() : m_desk.data();
}

DeviceLink* DeviceLinks::link(DeviceChoice choice) const {
    switch (choice) {
    case DeviceChoice::Tapi:
        return m_tapi;
    case DeviceChoice::Stap:
        return m_stap;
    case DeviceChoice::Sip:
        return m_sip;
    case DeviceChoice::UaCsta:
        return m_desk;
    case DeviceChoice::None:
        break;
    }
    return nullptr;
}

QList<DeviceLink*> DeviceLinks::existing() const {
    QList<DeviceLink*> links;
    for (DeviceLink* link : {m_tapi.data(), m_stap.data(), m_desk.data(), m_sip.data()}) {
        if (link)
            links << link;
    }
    return links;
}

void DeviceLinks::setJournal(CallJournal* journal) {
    // Kept as well as handed out, because links made later receive it in their constructor.
    m_journal = journal;
    for (DeviceLink* link : existing())
        link->setJournal(journal);
}

void DeviceLinks::setCallWindow(QWidget* window) {
    m_callWindow = window;
}

void DeviceLinks::adopt(QPointer<DeviceLink>& place, DeviceLink* link) {
    // The order matters: the place is filled first so that a receiver of linkCreated already finds
    // the link through the getters, and the report comes last so that receivers connected during
    // the signal hear it.
    place = link;
    Q_EMIT linkCreated(link);
    link->reportToSettings();
}

void DeviceLinks::createTapi() {
    if (!m_tapi)
        adopt(m_tapi, new TFLinkTapi(m_settings, m_journal, this));
}

void DeviceLinks::createStap() {
    if (!m_stap)
        adopt(m_stap, new TFLinkStap(m_settings, m_journal, this));
}

std::unique_ptr<TSipClient> DeviceLinks::createSipClient() const {
    if (makeSipClient)
        return makeSipClient();
    return std::make_unique<LinphoneSipClient>();
}

void DeviceLinks::createSip() {
    if (!m_sip)
        adopt(m_sip, new TFLinkSip(createSipClient(), m_settings, m_journal, this));
}

void DeviceLinks::createDesk() {
    if (!m_desk)
        adopt(m_desk, new TFLinkDesk(m_settings, m_journal, this));
}

// Deactivates and frees the link; its place is empty at once.
void DeviceLinks::free(QPointer<DeviceLink>& link) {
    if (!link)
        return;
    DeviceLink* gone = link;
    link = nullptr;
    // Unlike deleteAll, this switches the device off before the link goes, as the program keeps
    // running. The local pointer is needed because the place is already empty.
    gone->DeactivateDevice();
    delete gone;
}

// Each place is empty before its link goes: the softphone's de-registration runs the event
// loop while it is freed, and nothing handled meanwhile may reach the half-freed link.
void DeviceLinks::deleteAll() {
    for (QPointer<DeviceLink>* link : {&m_tapi, &m_stap, &m_desk, &m_sip}) {
        DeviceLink* gone = *link;
        *link = nullptr;
        delete gone;
    }
}

void DeviceLinks::createForStoredDevice() {
    guarded([this] {
        const DeviceChoice choice = m_settings.deviceChoice();
        switch (choice) {
        case DeviceChoice::Tapi:
            createTapi();
            break;
        case DeviceChoice::Stap:
            createStap();
            break;
        case DeviceChoice::Sip:
            createSip();
            break;
        case DeviceChoice::UaCsta:
            createDesk();
            break;
        case DeviceChoice::None:
            break;
        }
        // A softphone that is the chosen device was made above, so only the other choices, None
        // included, can add it as second device.
        if (choice != DeviceChoice::Sip && m_settings.softphoneAsSecondDevice())
            createSip();
    });
}

void DeviceLinks::switchDevice(DeviceChoice choice) {
    guarded([this, choice] {
        switch (choice) {
        case DeviceChoice::Tapi:
            free(m_stap);
            free(m_desk);
            free(m_sip);
            switchToTapi();
            break;
        case DeviceChoice::Stap:
            free(m_tapi);
            free(m_desk);
            free(m_sip);
            createStap();
            // A STAP link that was already there is kept but its port is closed, since each dial
            // opens the port itself.
            if (m_stap->isDeviceActive())
                m_stap->DeactivateDevice();
            break;
        case DeviceChoice::UaCsta:
            free(m_tapi);
            if (m_stap && m_stap->isDeviceActive())
                free(m_stap);
            free(m_sip);
            // Only a newly made link is activated; choosing the desk phone again leaves the
            // existing one as it is. The softphone below follows the same rule.
            if (!m_desk) {
                createDesk();
                m_desk->ActivateDevice();
            }
            break;
        case DeviceChoice::Sip:
            free(m_tapi);
            free(m_stap);
            free(m_desk);
            if (!m_sip) {
                createSip();
                m_sip->ActivateDevice();
            }
            break;
        case DeviceChoice::None:
            break;
        }
    });
    // Sent for every choice, even when nothing was made or freed, so receivers must cope with an
    // unchanged set of links.
    Q_EMIT linksChanged();
}

// A line list not filled before the choice is filled and dropped down: the user picks a line,
// which opens it (changeTapiLine). The new link reports its lines at once, so look first.
void DeviceLinks::switchToTapi() {
    const bool listWasEmpty = m_settings.tapiLineNames().isEmpty();
    createTapi();
    TFLinkTapi* link = tapi();
    // createTapi keeps an existing link, which may still have a line open; it is closed before
    // another is chosen.
    link->DeactivateDevice();
    const QStringList names = link->hbTapiLine1->deviceList();
    if (names.isEmpty())
        return;
    if (listWasEmpty) {
        link->hbTapiLine1->setDeviceID(0);
        Q_EMIT tapiLineChoiceDue(names);
        return;
    }
    // the first line of the chosen line's name
    const QStringList listed = m_settings.tapiLineNames();
    link->ActivateDevice(listed.indexOf(listed.value(m_settings.tapiLineIndex())));
}

void DeviceLinks::setSoftphoneAsSecondDevice(bool on) {
    // When the softphone is the chosen device, m_sip is that device, and switching the second one
    // off would free it.
    if (m_settings.deviceChoice() == DeviceChoice::Sip)
        return;
    // An existing softphone is not activated a second time.
    if (on && m_sip)
        return;
    guarded([this, on] {
        if (on) {
            createSip();
            m_sip->ActivateDevice();
        } else {
            free(m_sip);
        }
    });
    Q_EMIT linksChanged();
}

void DeviceLinks::changeTapiLine() {
    guarded([this] {
        // The wait below handles events that may free the link, so a guarded pointer is held
        // instead of a plain one.
        QPointer<TFLinkTapi> link = tapi();
        if (!link)
            return;
        link->DeactivateDevice();
        link->hbTapiLine1->setDeviceID(m_settings.tapiLineIndex());
        // A line that is not there yet is opened as soon as it appears.
        const bool open = waitUntil(tapiLineChangeWaitMs, [link] {
            // A link that is gone counts as done, which ends the wait at once instead of running
            // to the time limit; the check after the wait then leaves without a message.
            if (!link)
                return true;
            ThbTapiLine* line = link->hbTapiLine1;
            if (!line->isOpen() && line->available())
                line->open();
            return line->isOpen();
        });
        if (!link)
            return;
        if (!open)
            prompter().message(caption::Warning, QStringLiteral("Device TAPI Timeout."));
        // Both signals also follow a timeout, with onlineChanged(false), so the windows show the
        // line as off.
        Q_EMIT link->deviceStateChanged();
        Q_EMIT link->onlineChanged(open);
    });
}

void DeviceLinks::openStapPort() {
    if (!m_stap)
        return;
    const StapSettings settings = m_settings.stapSettings();
    // Both values are checked before activation so that the user is told what to fill in.
    if (settings.host.isEmpty() || settings.port.isEmpty()) {
        prompter().message(caption::Info, QStringLiteral("Bitte 'Host' und 'Port' angeben!"));
        return;
    }
    m_stap->ActivateDevice();
}

void DeviceLinks::closeStapPort() {
    if (m_stap && m_stap->isDeviceActive())
        m_stap->DeactivateDevice();
}

void DeviceLinks::connectDeskPhone() {
    if (!m_desk)
        return;
    // Only Unavailable is answered here; Failed means that the link has already shown its error.
    if (m_desk->ActivateDevice() == LinkResult::Unavailable)
        prompter().message(caption::Info,
                           QStringLiteral("Bitte 'Telefonanlage' und 'Nebenstelle' angeben!"));
}

void DeviceLinks::activationTick() {
    // The notice of the previous failure goes before the next attempt begins.
    if (DFMsgTim) {
        DFMsgTim->close(); // frees itself
        DFMsgTim = nullptr;
    }
    // The timer is still running at this point, so the next tick looks again.
    if (!m_callWindow)
        return;
    // Stopped before any activation, because the TAPI wait runs the event loop and a repeating
    // timer would start a second activation inside the first.
    TimActivateDevice->stop();
    const DeviceChoice choice = m_settings.deviceChoice();
    const bool firstStart = m_settings.isFirstStart();
    if (choice == DeviceChoice::Tapi && !firstStart) {
        Q_EMIT deviceTabDue(choice);
        // An ordinary failure restarts the timer in tapiActivationFailed; this branch restarts it
        // when the attempt was broken off by an error.
        if (!guarded([this] { activateTapiAtStartUp(); })) {
            TimActivateDevice->setInterval(RetryMs);
            TimActivateDevice->start();
        }
        // A running timer means that another TAPI attempt is due, so a second-device softphone is
        // activated only after TAPI has succeeded.
        if (TimActivateDevice->isActive())
            return;
    } else if (choice == DeviceChoice::Stap && !firstStart) {
        // STAP needs no activation: each dial opens its port.
        Q_EMIT deviceTabDue(choice);
    } else if (choice == DeviceChoice::UaCsta && !firstStart) {
        Q_EMIT deviceTabDue(choice);
        if (m_desk)
            m_desk->ActivateDevice();
    } else if (choice == DeviceChoice::Sip && !firstStart) {
        Q_EMIT deviceTabDue(choice);
        if (m_sip)
            m_sip->ActivateDevice();
    }
    if (choice != DeviceChoice::Sip && m_settings.softphoneAsSecondDevice() && m_sip) {
        Q_EMIT softphoneTabDue();
        m_sip->ActivateDevice();
    }
}

// Waits for the line list, then opens the chosen line; a failure restarts the timer.
void DeviceLinks::activateTapiAtStartUp() {
    const auto listed = [this] {
        return !m_settings.tapiLineNames().isEmpty();
    };
    waitUntil(tapiLineListWaitMs, listed);
    // Failed stands when the list stayed empty or the link is missing, so both cases lead to a
    // retry like a refused activation.
    LinkResult result = LinkResult::Failed;
    // The link is fetched after the wait, not before, since it may have been freed or replaced
    // meanwhile.
    if (listed() && tapi())
        result = tapi()->ActivateDevice(m_settings.tapiLineIndex());
    if (!listed() || result != LinkResult::Ok)
        tapiActivationFailed(result);
}

void DeviceLinks::tapiActivationFailed(LinkResult result) {
    ++tapiActivationFailures;
    // The first three failures retry silently; the fourth makes the count 4 and opens the notice.
    // The next tick closes it, and another failure opens a new one.
    if (tapiActivationFailures > 3 && !DFMsgTim) {
        DFMsgTim = new TDFMsgTim(QStringLiteral("Hinweis"),
                                 QStringLiteral("Ihr TAPI-Device ist derzeit nicht verfügbar[%1]")
                                     .arg(linkResultNumber(result)),
                                 QStringLiteral("AutoConnect erfolgt in 5 Sekunden ..."));
        // over the window the user works in, even while the call window stays on top
        attachDialog(DFMsgTim, dialogOwnerWindow());
        DFMsgTim->show();
    }
    // The notice text names 5 seconds, so it must change together with RetryMs.
    TimActivateDevice->setInterval(RetryMs);
    TimActivateDevice->start();
}

void DeviceLinks::dial(const QString& text) {
    dial(text, m_settings.deviceChoice());
}

void DeviceLinks::pickup(const QString& extension) {
    pickup(extension, m_settings.deviceChoice());
}

void DeviceLinks::dial(const QString& text, DeviceChoice choice) {
    guarded([this, &text, choice] {
        // Translation comes first, so text without a usable number brings the message even when
        // the choice has no link. A valid number without a link is dropped silently.
        const auto number = dialable(text);
        if (!number)
            return;
        if (DeviceLink* chosen = link(choice))
            chosen->DialNumber(*number);
    });
}

// The extension goes to the line as it is: translating it would put the outside-line digit
// in front of a long extension.
void DeviceLinks::pickup(const QString& extension, DeviceChoice choice) {
    guarded([this, &extension, choice] {
        if (DeviceLink* chosen = link(choice))
            chosen->PickupNumber(extension);
    });
}

} // namespace qvn
