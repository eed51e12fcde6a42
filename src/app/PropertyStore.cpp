/*
 * Saves and reloads widget properties through QSettings, with secret ones routed to the credential
 * store. A store must first be pointed at a settings group or an INI file, since open() builds a
 * fresh QSettings for that place on each use. store() and restore() walk the same property list
 * and find the widgets by object name below a root.
 */
#include "app/PropertyStore.h"

#include "app/CredentialStore.h"
#include "base/Error.h"
#include "widgets/ControlProperty.h"

#include <QSettings>
#include <QWidget>

namespace qvn {

namespace {
QString keyOf(const StoredProperty& p) {
    return p.control + QLatin1Char('/') + p.property;
}
} // namespace

PropertyStore::PropertyStore(QString name, QList<StoredProperty> properties)
    : storeName(std::move(name))
    , entries(std::move(properties)) {}

void PropertyStore::pointAtUserSettings(const QString& settingsGroup) {
    // Exactly one of group and iniPath is meant to be filled; clearing the path is what turns
    // isIniFile() off.
    group = settingsGroup;
    iniPath.clear();
}

void PropertyStore::pointAtIniFile(const QString& path) {
    iniPath = path;
    group.clear();
}

std::unique_ptr<QSettings> PropertyStore::open() const {
    if (isIniFile())
        return std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    auto settings =
        std::make_unique<QSettings>(QStringLiteral("Holmbrek"), QStringLiteral("Quorvin"));
    // The group stays open in the returned object, so keys are relative to it: in group "Main" the
    // key "X/Text" ends up as "Main/X/Text".
    settings->beginGroup(group);
    return settings;
}

QString PropertyStore::credentialKey(const StoredProperty& p) const {
    // Neither the place nor the property is part of this key, so a secret stays reachable when the
    // store is re-pointed.
    return storeName + QLatin1Char('/') + p.control;
}

QWidget* PropertyStore::control(const QWidget* root, const QString& name) const {
    auto* widget = root->findChild<QWidget*>(name);
    if (!widget)
        throw Error(QStringLiteral("Steuerelement %1 nicht gefunden").arg(name));
    return widget;
}

void PropertyStore::store(const QWidget* root, CredentialStore& credentials) const {
    auto settings = open();
    for (const StoredProperty& p : entries) {
        const QVariant value = readControlProperty(control(root, p.control), p.property);
        if (p.secret) {
            credentials.write(credentialKey(p), value.toString());
            // Removes a plain value that may be present under the same key.
            settings->remove(keyOf(p));
        } else {
            settings->setValue(keyOf(p), value);
        }
    }
    // Forces the write now, so that status() reports its outcome.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw Error(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden: %1")
                        .arg(location()));
}

void PropertyStore::restore(QWidget* root, CredentialStore& credentials) const {
    auto settings = open();
    for (const StoredProperty& p : entries) {
        if (p.secret) {
            if (const auto secret = credentials.read(credentialKey(p)))
                writeControlProperty(control(root, p.control), p.property, *secret);
        } else if (settings->contains(keyOf(p))) {
            writeControlProperty(control(root, p.control), p.property, settings->value(keyOf(p)));
        }
    }
}

QVariant PropertyStore::storedValue(const QString& controlName, const QString& property) const {
    return open()->value(controlName + QLatin1Char('/') + property);
}

} // namespace qvn
