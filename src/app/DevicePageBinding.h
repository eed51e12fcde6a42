#pragma once

#include "links/DeviceChoice.h"

#include <QObject>

class QCheckBox;

namespace qvn {

class DeviceLink;
class DeviceLinks;
class PageDevice;

// The "Device" page and the device links: the device and line choice, the STAP and SIP
// buttons, the softphone as second device, the debug boxes that show a link's log window, and
// the device tabs the choice enables.
class DevicePageBinding : public QObject {
    Q_OBJECT
public:
    // `window` is the settings window; a link's log window opens at its right.
    DevicePageBinding(PageDevice& page, DeviceLinks& links, QWidget* window);

    // The user chose another device (CBDeviceSteuerung).
    void deviceChosen();

private:
    void connectDebugBox(const char* name, DeviceChoice device, int gap);
    void debugBoxToggled(DeviceLink* link, QCheckBox* box, bool checked, int gap);
    void selectDeviceTab(DeviceChoice device);
    QCheckBox* checkBox(const char* name) const;

    PageDevice& m_page;
    DeviceLinks& m_links;
    QWidget* m_window;
};

} // namespace qvn
