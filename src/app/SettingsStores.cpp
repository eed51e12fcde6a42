/*
 * Lists which control properties each settings store keeps and decides where each store reads and
 * writes. The start-up store and the personal store get their place once, in the constructor; the
 * main and local stores are moved by setSharedForAll(), driven by the switch kept in the start-up
 * store. So the switch has to be read before those two are used, which restoreStartUp() and
 * storedDialingRules() do themselves. The control names in the lists are also the keys for the
 * reads that need no window.
 */
#include "app/SettingsStores.h"

#include "base/AppPaths.h"
#include "base/Error.h"

#include <QDir>

namespace qvn {

namespace {
QString programDataFile(const QString& name) {
    return paths::programDataDir() + QLatin1Char('/') + name;
}

// Pairs each control name with the property "Text": texts({"EdiHost"}) gives the one entry
// {"EdiHost", "Text"}.
QList<StoredProperty> texts(std::initializer_list<const char*> controls) {
    QList<StoredProperty> list;
    for (const char* c : controls)
        list.append({QString::fromLatin1(c), QStringLiteral("Text")});
    return list;
}

QList<StoredProperty> checks(std::initializer_list<const char*> controls) {
    QList<StoredProperty> list;
    for (const char* c : controls)
        list.append({QString::fromLatin1(c), QStringLiteral("Checked")});
    return list;
}

// The names from EdiCountryCode to EdiAnzahlZiffern are read again by storedDialingRules(), so
// renaming one here means renaming it there. The three password fields carry a third value, true,
// and therefore cannot go through texts().
QList<StoredProperty> localSettingsProperties() {
    QList<StoredProperty> list{{QStringLiteral("CBTapiLine"), QStringLiteral("ItemIndex")},
                               {QStringLiteral("RGTapiKonferenz"), QStringLiteral("ItemIndex")}};
    list << texts({"EdiHost", "EdiPort", "EdiBefehlStap", "EdiNst", "EdiSipServer", "EdiSipUser",
                   "EdiSipProxy", "EdiSipExtension"});
    list << StoredProperty{QStringLiteral("EdiSipPasswort"), QStringLiteral("Text"), true};
    list << checks({"CBSip"});
    list << texts({"EdiDeskServer", "EdiDeskExtension", "EdiDeskUser"});
    list << StoredProperty{QStringLiteral("EdiDeskPasswort"), QStringLiteral("Text"), true};
    list << checks({"CBDeskUaCsta"});
    list << texts({"EdiCountryCode", "EdiPrefixInternational", "EdiPrefixNational", "EdiAreaCode",
                   "EdiBaseNumber", "EdiAmtskennziffer", "EdiAnzahlZiffern"});
    list << checks({"CBBusylight"});
    list << texts({"CBBLProfilBegin", "CBBLProfilCall", "CBBLProfilConnect"});
    list << checks({"CBTethering", "CBTethAlarmierung"});
    list << texts({"EdiTethGruppe"});
    list << StoredProperty{QStringLiteral("EdiTethPasswort"), QStringLiteral("Text"), true};
    list << texts({"EdiTethName", "EdiTethVorname", "EdiTethNumber"});
    list << texts({"EdiTethMulticast", "EdiTethPort", "EdiTethAdapter", "EdiTethPeers"});
    list << texts({"EdiUpdateUrl"});
    return list;
}

// storedDataDir() reads EdiDirectoryDB and RGDirectoryDB from this list by name and property; keep
// both places in step.
QList<StoredProperty> personalProperties() {
    QList<StoredProperty> list = checks({"CBFirstStartup", "CBWinRun", "CBRunMinimized"});
    list << StoredProperty{QStringLiteral("StyleComboBox"), QStringLiteral("ItemIndex")};
    list << checks({"CBShowException", "CBWriteException"});
    list << texts({"EdiKey"});
    list << StoredProperty{QStringLiteral("CBHotKey"), QStringLiteral("ItemIndex")};
    list << texts({"EdiHotkey", "EdiHotKeyStore"});
    list << StoredProperty{QStringLiteral("CBAlarmKey"), QStringLiteral("ItemIndex")};
    list << texts({"EdiAlarmKeyStore"});
    list << StoredProperty{QStringLiteral("CBShortkey"), QStringLiteral("ItemIndex")};
    list << checks({"CBShowCallMessageWindow", "CBKontaktSuchen", "CBBackToCallLog"});
    list << texts({"EdiForward"});
    list << checks({"CBAutoForward"});
    list << StoredProperty{QStringLiteral("MemoMailText"), QStringLiteral("Lines")};
    list << texts({"EdiDirectoryDB"});
    list << StoredProperty{QStringLiteral("RGDirectoryDB"), QStringLiteral("ItemIndex")};
    list << texts({"EdiBestandAnzahlTage"});
    list << StoredProperty{QStringLiteral("RGScreenPop"), QStringLiteral("ItemIndex")};
    list << texts({"EdiScreenPopUrl", "EdiScreenPopProgram", "EdiScreenPopArgs"});
    list << checks({"CBDesktopNotify"});
    return list;
}
} // namespace

SettingsStores::SettingsStores()
    : startUp(QStringLiteral("StartUp"), checks({"CBDeviceLocalSettingsForAll"}))
    , main(QStringLiteral("Main"),
           {{QStringLiteral("CBDeviceSteuerung"), QStringLiteral("ItemIndex")}})
    , localSettings(QStringLiteral("LocalSettings"), localSettingsProperties())
    , settings(QStringLiteral("Settings"), personalProperties()) {
    startUp.pointAtIniFile(programDataFile(QStringLiteral("QVNStartup.ini")));
    settings.pointAtUserSettings(QStringLiteral("Settings"));
    // Per-user storage holds until the switch has been read, so building the object creates no
    // folder.
    setSharedForAll(false);
}

void SettingsStores::setSharedForAll(bool shared) {
    if (!shared) {
        main.pointAtUserSettings(QStringLiteral("Main"));
        localSettings.pointAtUserSettings(QStringLiteral("LocalSettings"));
        return;
    }
    // Comes before both re-pointings: when the folder cannot be made, the throw leaves main and
    // localSettings where they were. mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(paths::programDataDir()))
        throw Error(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.")
                        .arg(paths::programDataDir()));
    main.pointAtIniFile(programDataFile(QStringLiteral("QVNMain.ini")));
    localSettings.pointAtIniFile(programDataFile(QStringLiteral("QVNLocalSettings.ini")));
}

// Restores only the start-up store; the other three must be restored after this call, once main
// and localSettings point to the right place. Throws when the switch is on and the program-data
// folder cannot be created.
void SettingsStores::restoreStartUp(QWidget* root, CredentialStore& credentials) {
    startUp.restore(root, credentials);
    const QVariant shared = startUp.storedValue(QStringLiteral("CBDeviceLocalSettingsForAll"),
                                                QStringLiteral("Checked"));
    setSharedForAll(shared.toBool());
}

// Writes to wherever the stores point at this moment. A switch changed in the window moves main
// and localSettings only through setSharedForAll(), which is not called here.
void SettingsStores::storeAll(const QWidget* root, CredentialStore& credentials) const {
    startUp.store(root, credentials);
    main.store(root, credentials);
    settings.store(root, credentials);
    localSettings.store(root, credentials);
}

// Not a pure read: it re-points main and localSettings by the stored switch, and so can create the
// folder or throw as setSharedForAll() does. A switch that was never stored counts as off.
DialingRules SettingsStores::storedDialingRules() {
    const QVariant shared = startUp.storedValue(QStringLiteral("CBDeviceLocalSettingsForAll"),
                                                QStringLiteral("Checked"));
    setSharedForAll(shared.toBool());
    DialingRules rules;
    const auto read = [this](const char* control, QString& field) {
        const QVariant v =
            localSettings.storedValue(QString::fromLatin1(control), QStringLiteral("Text"));
        // An invalid value leaves the initial value of DialingRules in place, while a stored empty
        // text is valid and replaces it.
        if (v.isValid())
            field = v.toString();
    };
    read("EdiCountryCode", rules.countryCode);
    read("EdiPrefixInternational", rules.prefixInternational);
    read("EdiPrefixNational", rules.prefixNational);
    read("EdiAreaCode", rules.areaCode);
    read("EdiBaseNumber", rules.baseNumber);
    read("EdiAmtskennziffer", rules.outsideLineDigit);
    read("EdiAnzahlZiffern", rules.digitCount);
    return rules;
}

// Needs no look at the switch, because the personal store is never moved to the shared folder.
QString SettingsStores::storedDataDir() {
    const QString stored =
        settings.storedValue(QStringLiteral("EdiDirectoryDB"), QStringLiteral("Text")).toString();
    // A folder of blanks alone counts as not stored; otherwise the text is passed on untrimmed.
    if (stored.trimmed().isEmpty())
        return paths::defaultUserDataDir();
    const int mode =
        settings.storedValue(QStringLiteral("RGDirectoryDB"), QStringLiteral("ItemIndex")).toInt();
    // An ItemIndex of -1, no choice made, becomes mode 0; a stored 1 stays 1. There is no upper
    // limit here.
    return computeDataDir(stored, DirectoryMode(qMax(0, mode)), paths::homePath());
}

} // namespace qvn
