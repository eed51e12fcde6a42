#pragma once

#include "colleagues/peer/TetheringService.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTabWidget;

namespace qvn {

class DbConnection;
class DeviceLink;
class DeviceLinks;
class PageTethering;
class TCallWindowForm;
class TDFAlarmLog;
class TDFTethChk;
class TDFTethUse;
class TethAlarmTexts;
class TethRightsTable;

// The controller's side of the colleague network: starts and stops the presence panel with
// the "Tethering" settings, publishes the links' line states and the alarm actions, docks the
// panel into the call window and runs the pop-up rule, the alarm key, the alarm log window
// and the grids of the "Berechtigungen" and "Alarme" tabs.
class ColleagueBinding : public QObject {
    Q_OBJECT
public:
    ColleagueBinding(PageTethering& page, QTabWidget& settingsPages, DeviceLinks& links,
                     TCallWindowForm& callWindow, QObject* parent = nullptr);
    ~ColleagueBinding() override;

    // The database of the colleague tables ("DbQVN"); none: the network does not start.
    void setDatabase(DbConnection* db);
    // Makes the peer service (tests may put another one in).
    std::function<std::unique_ptr<TetheringService>()> makeService;

    void StartColleagueNetwork();
    void StopColleagueNetwork();
    void PublishColleagueEvent(const QString& kind, const QString& a, const QString& b);
    // The late start-up: starts the network when it is switched on.
    void startUp();
    void helpAlarmKey();

    TDFTethUse* panel() const;
    TDFTethChk* diagnostics() const;
    TDFAlarmLog* alarmLog() const;

private:
    std::unique_ptr<TetheringService> defaultService() const;
    QString identity() const;
    void dockPanel();
    void callPopup();
    void applyAlarmsEnabled();
    void showDiagnostics(bool on);
    void showAlarmLog();
    void subscribeLinks();
    void settingsPageChanged();

    PageTethering& m_page;
    QTabWidget& m_settingsPages;
    DeviceLinks& m_links;
    TCallWindowForm& m_callWindow;
    DbConnection* m_db = nullptr;
    QPointer<TDFTethUse> m_panel;
    QPointer<TDFTethChk> m_diagnostics;
    QPointer<TDFAlarmLog> m_alarmLog;
    QList<QPointer<DeviceLink>> m_subscribed;
    std::unique_ptr<TethRightsTable> m_rights;
    std::unique_ptr<TethAlarmTexts> m_alarmTexts;
};

} // namespace qvn
