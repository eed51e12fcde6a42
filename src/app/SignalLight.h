#pragma once

#include "links/LineWord.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QPushButton;
class QTabWidget;
class QTimer;

namespace qvn {

class ControllerSettings;
class DeviceLinks;
class PageBusylight;
class ProfileComboBox;
class TCallWindowForm;

// The controller's side of the presence light: opens and closes Lumisig as "Busylight" is
// switched, shows the profile of each line state of every device link, keeps a playing light
// alive, fills the profile lists and takes the light's status into the call window's status
// bar.
class SignalLight : public QObject {
    Q_OBJECT
public:
    static constexpr int KeepAliveMs = 10000;

    // `programDataConnection` gives the name of the program-data database's SQL connection.
    SignalLight(PageBusylight& page, ControllerSettings& settings, DeviceLinks& links,
                std::function<QString()> programDataConnection, QObject* parent = nullptr);
    ~SignalLight() override;

    void setCallWindow(TCallWindowForm* window);
    // The late start-up: the light is opened when switched on; from now on the switch acts.
    void startUp();
    // The program ends: the light is closed when it was opened (switched on, or the editor).
    void shutDown();
    // "Eigenschaften" on the "Busylight" page: the profile editor.
    void openEditor();

    // A line-state word of a device link ("BEGIN", "CALL", "CONNECT", "DISCONNECT", "END").
    void ShowLineStateOnLight(LineWord word);
    void lineState(LineWord word, const QString& partner);

    QTimer* TimKeepAliveBusylight;

private:
    void open(bool show);
    void close();
    void CBBusylightClick(bool checked);
    int write(const QString& profile);
    void ButBusylightAnrufClick();
    void fillProfiles(ProfileComboBox* combo);
    void connectLinks();
    void statusChanged(int status);
    static void statusCallback(int status);

    PageBusylight& m_page;
    ControllerSettings& m_settings;
    DeviceLinks& m_links;
    std::function<QString()> m_connection;
    QPointer<TCallWindowForm> m_callWindow;
    bool m_started = false;
    bool m_open = false;
};

} // namespace qvn
