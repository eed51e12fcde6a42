#pragma once

class QWidget;

namespace qvn {

class PageAudio;
class PageBusylight;
class PageDatabase;
class PageDevice;
class PageInfo;
class PageLocalSettings;
class PagePhonebook;
class PageTethering;
class PageUserSettings;

// The pages of the settings window, made by the controller; their controls are the settings.
struct SettingsPages {
    PageDevice* device = nullptr;
    PageLocalSettings* localSettings = nullptr;
    PageUserSettings* userSettings = nullptr;
    PageDatabase* database = nullptr;
    PagePhonebook* phonebook = nullptr;
    PageTethering* tethering = nullptr;
    PageAudio* audio = nullptr;
    PageBusylight* busylight = nullptr;
    PageInfo* info = nullptr;
};

} // namespace qvn
