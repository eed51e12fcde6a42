#pragma once

#include "phonebooks/CheckLog.h"
#include "phonebooks/addressbook/VCardContact.h"

#include <QDateTime>
#include <QObject>

namespace qvn {

class DbConnection;
class THkOutlookAdapter;
struct OutlookProfile;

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
    // Reads the profile's address book into KontakteM: 0 on success; -1 or -2 when KontakteM
    // could not be made; -1 also when the address book could not be read (its contacts in
    // Kontakte stay as they are then).
    int ConnectOutlookProfile(const OutlookProfile& profile);
    // Merges KontakteM into Kontakte for this profile, in one transaction.
    void UpdateTabKontakte(const OutlookProfile& profile, int mode);
    // The last reading's error text, if any.
    const QString& lastError() const { return m_lastError; }

Q_SIGNALS:
    void progress(int percent);

private:
    void onDataBegin();
    void onData(const ContactPairs& pairs);
    void onError(const QString& text);
    void onDataEnd();
    // The lookup keys of the profile's contacts, as the contacts' save rule makes them.
    void fillContactKeys(const QString& profile);

    DbConnection& m_journal;
    THkOutlookAdapter& m_adapter;
    CheckLog m_log;
    const OutlookProfile* m_profile = nullptr;
    int m_count = 0;
    bool m_failed = false;
    bool m_begun = false;
    QString m_lastError;
    QDateTime m_started;
};

} // namespace qvn
