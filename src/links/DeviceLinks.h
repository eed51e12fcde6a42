#pragma once

#include "links/DeviceLink.h"
#include "links/DeviceLinkSettings.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace qvn {

class TDFMsgTim;
class CallJournal;
class TFLinkDesk;
class TFLinkSip;
class TFLinkStap;
class TFLinkTapi;
class TSipClient;

// The device links of the program: the link of the chosen device (TAPI, STAP or the desk
// phone) and the softphone, as chosen device or as second device beside the first. Creates and
// frees them when the choice changes, activates them at start-up (retrying TAPI until its line
// opens), and dials and picks up through the chosen one.
class DeviceLinks : public QObject {
    Q_OBJECT
public:
    explicit DeviceLinks(const DeviceLinkSettings& settings, QObject* parent = nullptr);
    ~DeviceLinks() override;

    TFLinkTapi* tapi() const;
    TFLinkStap* stap() const;
    TFLinkSip* sip() const;
    TFLinkDesk* desk() const;
    // TAPI, STAP or the desk phone, whichever exists; the softphone is the second device
    // beside it.
    DeviceLink* firstDevice() const;
    // The link of `choice`; no choice has none.
    DeviceLink* link(DeviceChoice choice) const;
    // The links that exist: TAPI, STAP, softphone.
    QList<DeviceLink*> existing() const;
    const DeviceLinkSettings& settings() const { return m_settings; }

    // The journal the links write their rows to (also given to existing links).
    void setJournal(CallJournal* journal);
    // Activation waits until the call window, which binds the links' buttons, is there.
    void setCallWindow(QWidget* window);
    // Makes the softphone's SIP client; none set: the liblinphone client (tests set a fake).
    std::function<std::unique_ptr<TSipClient>()> makeSipClient;

    // The chosen device's link, and the softphone when it is the second device.
    void createForStoredDevice();
    // The user chose another device: the other links are freed, the chosen one is made and
    // (TAPI, softphone) activated.
    void switchDevice(DeviceChoice choice);
    // The softphone beside TAPI or STAP switched on (made and registered) or off (freed).
    void setSoftphoneAsSecondDevice(bool on);
    // The user chose another TAPI line: it is opened as soon as it is there.
    void changeTapiLine();
    void openStapPort();
    void closeStapPort();
    // Subscribes the desk phone again with the settings as they stand now.
    void connectDeskPhone();
    // Frees every link without deactivating it (the program ends).
    void deleteAll();

    // Translate `text` to dial form, then dial with the chosen device's link; an extension to
    // pick up from is handed on untranslated.
    void dial(const QString& text);
    void pickup(const QString& extension);
    void dial(const QString& text, DeviceChoice choice);
    void pickup(const QString& extension, DeviceChoice choice);

    // Runs the activation at start-up, every 3 s until the call window is there, and every
    // 5 s while the TAPI line does not open.
    QTimer* TimActivateDevice;
    // The notice of failed TAPI activations while it is open.
    QPointer<TDFMsgTim> DFMsgTim;
    int tapiActivationFailures = 0;
    // Bounded waits of the TAPI activation (the line list, a chosen line).
    int tapiLineListWaitMs = 15000;
    int tapiLineChangeWaitMs = 10000;

Q_SIGNALS:
    // A link was made; what it reports to the settings follows right after this signal.
    void linkCreated(qvn::DeviceLink* link);
    // Links were created, freed or switched: the call window binds its buttons again.
    void linksChanged();
    // The user chose TAPI before any line was listed: the settings' line list shows these
    // lines, dropped down, for the user to pick one.
    void tapiLineChoiceDue(const QStringList& names);
    // The activation at start-up shows the chosen device's tab on the settings page.
    void deviceTabDue(DeviceChoice choice);
    // The activation at start-up enables the softphone's tab beside the first device's.
    void softphoneTabDue();

private:
    void createTapi();
    void createStap();
    void createSip();
    void createDesk();
    // Takes the new link into `place` and lets the settings hear what it reports.
    void adopt(QPointer<DeviceLink>& place, DeviceLink* link);
    std::unique_ptr<TSipClient> createSipClient() const;
    void free(QPointer<DeviceLink>& link);
    void activationTick();
    void activateTapiAtStartUp();
    void tapiActivationFailed(LinkResult result);
    void switchToTapi();

    const DeviceLinkSettings& m_settings;
    // Each place is emptied before its link goes (see deleteAll).
    QPointer<DeviceLink> m_tapi;
    QPointer<DeviceLink> m_stap;
    QPointer<DeviceLink> m_sip;
    QPointer<DeviceLink> m_desk;
    QPointer<CallJournal> m_journal;
    QPointer<QWidget> m_callWindow;
};

} // namespace qvn
