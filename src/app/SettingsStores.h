#pragma once

#include "app/PropertyStore.h"
#include "base/NumberTranslator.h"

class QWidget;

namespace qvn {

class CredentialStore;

// The four property stores of the settings window and the storage switch: with the switch on,
// device selection and local settings are shared by all users through INI files in the
// program-data folder; personal settings always stay per user.
class SettingsStores {
public:
    SettingsStores();

    PropertyStore startUp;       // QVNStartup.ini: the storage switch
    PropertyStore main;          // device selection
    PropertyStore localSettings; // device and dialing settings
    PropertyStore settings;      // personal settings

    // Re-points `main` and `localSettings` (creating the program-data folder for the INI files).
    void setSharedForAll(bool shared);
    bool sharedForAll() const { return main.isIniFile(); }

    // Restores the start-up store and points the others by the restored switch.
    void restoreStartUp(QWidget* root, CredentialStore& credentials);
    // Writes the stores in the order start-up, main, settings, local settings.
    void storeAll(const QWidget* root, CredentialStore& credentials) const;

    // The stored dialing rules (initial values where nothing is stored), read without a window.
    DialingRules storedDialingRules();
    // The stored data folder (the default one where none is stored), read without a window.
    QString storedDataDir();
};

} // namespace qvn
