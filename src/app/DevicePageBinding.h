#pragma once

#include "links/DeviceChoice.h"
#include "links/LinkActions.h"

#include <QObject>
#include <QPointer>
#include <array>

class QCheckBox;

namespace qvn {

class DeviceLink;
class DeviceLinks;
class LinkDebugWindow;
class PageAudio;
class PageDevice;

// The "Device" page and the device links: the device and line choice, the STAP and SIP
// buttons, the softphone as second device, the debug boxes that show a link's log window, and
// the device tabs the choice enables. It puts what the links report into the pages: the TAPI
// lines (page "Device"), the softphone's audio devices (page "Audio"), the debug lines (each
// link's log window, made here).
class DevicePageBinding : public QObject {
    Q_OBJECT
public:
    // `window` is the settings window; a link's log window is one of its windows and opens
    // at its right.
    DevicePageBinding(PageDevice& page, PageAudio& audioPage, DeviceLinks& links, QWidget* window);

    // The user chose another device (CBDeviceSteuerung).
    void deviceChosen();
    // The log window of the link of `kind` while that link exists.
    LinkDebugWindow* debugWindow(LinkKind kind) const;

private:
    void linkCreated(DeviceLink* link);
    void connectDebugBox(LinkKind kind, int gap);
    void debugBoxToggled(LinkKind kind, QCheckBox* box, bool checked, int gap);
    void showTapiLineChoice(const QStringList& names);
    void selectDeviceTab(DeviceChoice device);
    QCheckBox* checkBox(const char* name) const;

    PageDevice& m_page;
    PageAudio& m_audioPage;
    DeviceLinks& m_links;
    QWidget* m_window;
    std::array<QPointer<LinkDebugWindow>, 4> m_debugWindows;
};

} // namespace qvn
