#pragma once

#include <QObject>

namespace qvn {

class DeviceLinks;
class PageUserSettings;

// "Mit starten / beenden der Applikation automatisch aktivieren / deaktivieren"
// (`CBAutoForward`): while the program runs, calls reach this workstation; when it ends, the
// TAPI line's first address is forwarded to `EdiForward`.
class AutoForward : public QObject {
    Q_OBJECT
public:
    AutoForward(const PageUserSettings& settings, DeviceLinks& links, QObject* parent = nullptr);

    // The late start-up: switches a forwarding off. A line that is not open yet (it opens a few
    // seconds after the start) has it switched off when it opens, once per run.
    void startUp();
    // The orderly shutdown, while the line is still open: forwards to `EdiForward` unless a
    // forwarding is already set.
    void shutDown();

private:
    bool enabled() const;
    void clearForwarding();

    const PageUserSettings& m_settings;
    DeviceLinks& m_links;
    QMetaObject::Connection m_whenOnline;
};

} // namespace qvn
