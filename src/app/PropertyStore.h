#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;
class QWidget;

namespace qvn {

class CredentialStore;

// One stored property of a settings control; secrets go to the credential store, never into
// the settings file.
struct StoredProperty {
    QString control;
    QString property;
    bool secret = false;
};

// Persists named properties of named controls under the keys <ControlName>/<Property>, either in
// the user's own settings (a group of the native store) or in an INI file.
class PropertyStore {
public:
    PropertyStore(QString name, QList<StoredProperty> properties);

    void pointAtUserSettings(const QString& group);
    void pointAtIniFile(const QString& path);
    bool isIniFile() const { return !iniPath.isEmpty(); }
    QString location() const { return isIniFile() ? iniPath : group; }

    // Writes every listed property of the controls below `root`.
    void store(const QWidget* root, CredentialStore& credentials) const;
    // Sets every listed property that the store holds; controls keep their value otherwise.
    void restore(QWidget* root, CredentialStore& credentials) const;
    // The stored value of one property, or an invalid QVariant when none is stored.
    QVariant storedValue(const QString& control, const QString& property) const;

    const QList<StoredProperty>& properties() const { return entries; }
    QString name() const { return storeName; }

private:
    std::unique_ptr<QSettings> open() const;
    QString credentialKey(const StoredProperty& p) const;
    QWidget* control(const QWidget* root, const QString& name) const;

    QString storeName;
    QList<StoredProperty> entries;
    QString group;
    QString iniPath;
};

} // namespace qvn
