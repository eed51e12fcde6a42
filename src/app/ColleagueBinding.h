#pragma once

#include "colleagues/peer/TetheringService.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace qvn {

class ColleagueNetwork;
class ColleagueSettingsSource;
struct ColleagueSettings;
class DbConnection;
class DeviceLink;
class DeviceLinks;
class PageTethering;
class TCallWindowForm;
class TDFAlarmLog;
class TDFTethChk;
class TDFTethUse;

// The controller's side of the colleague network: starts and stops the network and its
// presence panel with the "Tethering" settings (read as values), publishes the links' line states
// and the alarm actions, docks the panel into the call window and runs the pop-up rule, the alarm
// key and the alarm log window.
class ColleagueBinding : public QObject {
    Q_OBJECT
public:
    ColleagueBinding(PageTethering& page, DeviceLinks& links, TCallWindowForm& callWindow,
                     QObject* parent = nullptr);
    ~ColleagueBinding() override;

    // The database of the colleague tables ("DbQVN"); none: the network does not start.
    void setDatabase(DbConnection* db);
    // Makes the peer service (tests may put another one in).
    std::function<std::unique_ptr<TetheringService>()> makeService;

    void StartColleagueNetwork();
    void StopColleagueNetwork();
    void PublishColleagueEvent(const QString& kind, const QString& a, const QString& b);
    // The late start-up: starts the network when it is switched on; asks for a group password
    // that is missing (none is kept without a credential store).
    void startUp();
    // OK / Übernehmen: starts a network that waited for its password, restarts one whose
    // group, password, identity or network settings changed.
    void settingsApplied();
    void helpAlarmKey();

    ColleagueNetwork* network() const;
    TDFTethUse* panel() const;
    TDFTethChk* diagnostics() const;
    TDFAlarmLog* alarmLog() const;

private:
    void start(bool askForPassword);
    void startNetwork(const ColleagueSettings& settings);
    std::unique_ptr<TetheringService> defaultService() const;
    // What the running network was started with; a change needs a restart.
    QStringList startedWith() const;
    // False (and says why) while a part of the identity is empty.
    bool identityComplete();
    // False (and says why) while there is no password; asks for it first when `ask`.
    bool passwordPresent(bool ask);
    void dockPanel();
    void callPopup();
    void applyAlarmsEnabled();
    void showDiagnostics(bool on);
    void showAlarmLog();
    void subscribeLinks();

    PageTethering& m_page;
    const ColleagueSettingsSource& m_settings;
    DeviceLinks& m_links;
    TCallWindowForm& m_callWindow;
    DbConnection* m_db = nullptr;
    std::unique_ptr<ColleagueNetwork> m_network;
    QPointer<TDFTethUse> m_panel;
    QPointer<TDFTethChk> m_diagnostics;
    QPointer<TDFAlarmLog> m_alarmLog;
    QList<QPointer<DeviceLink>> m_subscribed;
    QStringList m_startedWith;
};

} // namespace qvn
