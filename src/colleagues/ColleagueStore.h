#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace qvn {

class DbConnection;

// A colleague's row of `QVNTether`: its identity text and what it may receive from me.
struct ColleagueRow {
    QString managerText;
    QString identifier;
    bool callState = false;
    bool callPopup = false;
    bool hilfe = false;
    bool feuer = false;
    bool polizei = false;
    bool amok = false;

    // The flag of an alarm type ("Hilfe", "Feuer", "Polizei", "Amok"); false for others.
    bool mayReceiveAlarm(const QString& type) const;
};

// The colleague network's tables in "DbQVN": the colleagues with their rights and the
// identifier of their running program, the alarm texts and the alarm log. The whole identity
// text is the key: two identities that share a beginning keep their own rows and rights.
class ColleagueStore {
public:
    explicit ColleagueStore(DbConnection& db);

    // Records the identifier of a paired colleague, creating its row on the first pairing
    // (rights from the table's defaults). An empty text clears the identifier's row instead.
    void StoreColleague(const QString& identifier, const QString& text);
    QString IdentifierOfColleague(const QString& text);
    void ClearAllIdentifiers();
    void ClearIdentifierOf(const QString& text);
    std::optional<ColleagueRow> rowByIdentifier(const QString& identifier);
    std::optional<ColleagueRow> rowByText(const QString& text);

    // The configured text of an alarm type; empty without a row.
    QString alarmText(const QString& type);
    void WriteAlarmLog(const QString& type, const QString& event, const QString& sender,
                       const QString& recipient, const QString& direction,
                       const QDateTime& when = QDateTime::currentDateTime());
    // One row per recipient in one transaction, a millisecond apart in the order given.
    void WriteAlarmLogs(const QString& type, const QString& event, const QString& sender,
                        const QStringList& recipients, const QString& direction,
                        const QDateTime& when = QDateTime::currentDateTime());

private:
    void insertAlarmLog(const QString& type, const QString& event, const QString& sender,
                        const QString& recipient, const QString& direction, const QDateTime& when);
    std::optional<ColleagueRow> row(const QString& where, const QVariantMap& params);
    DbConnection& m_db;
};

// The parts of an identity text "Name, Vorname - Nebenstelle", found by the first "," and the
// first "-".
struct IdentityParts {
    QString name;
    QString vorname;
    QString nebenstelle;
    static IdentityParts of(const QString& text);
};

} // namespace qvn
