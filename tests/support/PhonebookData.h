#pragma once

#include "data/PhonebookConnectors.h"

#include <QStringList>
#include <QVariantMap>

namespace qvn {
class DbConnection;
class TDMDbIsam;
} // namespace qvn

namespace qvn::test {

// Stores a contact through the save rule; returns its ID (0: dropped by the rule).
int addContact(TDMDbIsam& dm, const QVariantMap& fields);
// Writes a journal row with the other party's name: "geh" (called number) or "kom" (caller).
void addCall(TDMDbIsam& dm, const QString& richtung, const QString& callerId,
             const QString& calledId, const QString& name);

// Outside phonebooks for tests: each named source appends one hit (Name = its name, Arbeit =
// the text searched), or fails when it is in `failing`; they answer from the event loop, after
// the search call has returned, as real sources do.
class FakeConnectors : public PhonebookConnectors {
public:
    explicit FakeConnectors(DbConnection& db)
        : db(db) {}
    QStringList ldap;
    QStringList dbs;
    QStringList failing;
    QStringList opened; // entry ids asked to be opened
    PhonebookSourceFailures importFailures;
    QList<int> importProgress;
    int imports = 0;

    void SearchOutsidePhonebooks(const QString& text, PhonebookSearchReport report) override;
    void stopOutsideSearch() override { ++generation; }
    // Reports each of `importProgress`, then the end.
    void ImportOutlookProfiles(ImportDone done, ImportProgress progress = {}) override;
    void OpenContactInOutlook(const QString& entryId) override;

private:
    PhonebookSourceFailures searchSources(const QStringList& sources, const QString& text);
    DbConnection& db;
    int generation = 0;
};

// Installs the connectors for the lifetime of the object.
class InstalledConnectors {
public:
    explicit InstalledConnectors(PhonebookConnectors* c)
        : previous(setPhonebookConnectors(c)) {}
    ~InstalledConnectors() { setPhonebookConnectors(previous); }

private:
    PhonebookConnectors* previous;
};

} // namespace qvn::test
