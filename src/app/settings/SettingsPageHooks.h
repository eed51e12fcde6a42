#pragma once

namespace qvn {

// What the settings window tells a page as the user moves between pages. A page that opens
// tables while it is shown, or that answers "Eigenschaften" below the pages, derives from this
// besides QWidget; the window finds it with dynamic_cast (PageChangeRules). Errors thrown here
// are shown and end the step.
class SettingsPageHooks {
public:
    virtual ~SettingsPageHooks() = default;

    // This page became the current one: open the tables of its active tab.
    virtual void pageEntered() {}
    // Another page became the current one: close the tables this page opened, where open.
    virtual void pageLeft() {}
    // "Eigenschaften" was pressed while this page is current.
    virtual void showProperties() {}
};

} // namespace qvn
