#pragma once

#include "phonebooks/CheckLog.h"
#include "phonebooks/addressbook/VCardContact.h"

#include "phonebooks/addressbook/OutlookProfile.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <optional>

namespace qvn {

class DbConnection;
class THkOutlookAdapter;

// Copies the contacts of an address-book profile into Kontakte: the adapter's contacts go
// into the memory table KontakteM (the field list of Kontakte), which is then merged into
// Kontakte, rebuilding (mode 0) or updating and adding (mode 1) the profile's contacts.
class AddressBookImport : public QObject {
    Q_OBJECT
public:
    // `journal` is the connection of DbQVN, with the memory database attached as "Memory".
    AddressBookImport(DbConnection& journal, THkOutlookAdapter& adapter, CheckLog log = {},
                      QObject* parent = nullptr);

    // 0 created, -1 failed (shown), -2 already there.
    int CreateKontakteM();
    bool kontakteMExists() const;
    void dropKontakteM();
    // Starts reading the profile's address book into KontakteM: 0 when the reading began, -1 or
    // -2 when KontakteM could not be made. The reading's end comes as `readingEnded` (for files
    // before this returns): 0 when every card was read, -1 when the address book could not be
    // read (its contacts in Kontakte stay as they are then; lastError() says why). A card that
    // is the same contact as an earlier one (name, first name and UID) is left out and counted.
    int ConnectOutlookProfile(const OutlookProfile& profile);
    // Why ConnectOutlookProfile gave `rc` (-1 or -2).
    static QString connectFailure(int rc);
    bool isReading() const { return m_profile.has_value(); }
    // Merges KontakteM into Kontakte for this profile, in one transaction.
    void UpdateTabKontakte(const OutlookProfile& profile, int mode);
    // The last reading's error text, if any.
    const QString& lastError() const { return m_lastError; }
    // The cards of the last reading left out as duplicates.
    int duplicates() const { return m_duplicates; }

Q_SIGNALS:
    void progress(int percent);
    void readingEnded(int result);

private:
    void onDataBegin();
    void onData(const ContactPairs& pairs);
    void onError(const QString& text);
    void onDataEnd();
    void onReadingEnded(bool complete);
    // True when the row's contact key (Name, Vorname, UID) came before in this reading.
    bool isDuplicate(const QVariantMap& values);
    // The lookup keys of the profile's contacts, as the contacts' save rule makes them.
    void fillContactKeys(const QString& profile);

    DbConnection& m_journal;
    THkOutlookAdapter& m_adapter;
    CheckLog m_log;
    std::optional<OutlookProfile> m_profile;
    QSet<QString> m_keys;
    int m_count = 0;
    int m_duplicates = 0;
    bool m_failed = false;
    bool m_begun = false;
    QString m_lastError;
    QDateTime m_started;
};

} // namespace qvn
