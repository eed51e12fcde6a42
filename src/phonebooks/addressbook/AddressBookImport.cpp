#include "phonebooks/addressbook/AddressBookImport.h"

#include "base/NameText.h"
#include "base/Prompter.h"
#include "data/ContactRules.h"
#include "data/DbConnection.h"
#include "phonebooks/FieldMapping.h"
#include "phonebooks/addressbook/CardDavClient.h"
#include "phonebooks/addressbook/OutlookProfile.h"
#include "phonebooks/addressbook/THkOutlookAdapter.h"

#include <QCoreApplication>
#include <QSqlField>
#include <QSqlRecord>

namespace qvn {

namespace {

// The contact fields a mapping may fill.
const QStringList& contactFields() {
    static const QStringList fields{
        QStringLiteral("UID"),      QStringLiteral("Name"),    QStringLiteral("Vorname"),
        QStringLiteral("Anrede"),   QStringLiteral("Titel"),   QStringLiteral("Firma"),
        QStringLiteral("Arbeit"),   QStringLiteral("Mobil"),   QStringLiteral("Privat"),
        QStringLiteral("Erstellt"), QStringLiteral("Editiert")};
    return fields;
}

// One list serves both sides of INSERT ... SELECT, so the columns line up whatever order the
// tables have. UpdateTabKontakte also splits it at comma plus space, so this exact separator has
// to stay.
const QString CopiedColumns = QStringLiteral(
    "UID, Arbeit, Mobil, Privat, Name, Vorname, Anrede, Titel, Firma, Erstellt, Editiert, "
    "Datenursprung, Foto, Bemerkung");

// Uses the alias m, so it fits only statements that read Memory.KontakteM under that name. A
// contact with all three numbers NULL is not inserted.
const QString HasNumber =
    QStringLiteral("(m.Arbeit IS NOT NULL OR m.Mobil IS NOT NULL OR m.Privat IS NOT NULL)");

} // namespace

AddressBookImport::AddressBookImport(DbConnection& journal, THkOutlookAdapter& adapter,
                                     CheckLog log, QObject* parent)
    : QObject(parent)
    , m_journal(journal)
    , m_adapter(adapter)
    , m_log(std::move(log)) {
    connect(&adapter, &THkOutlookAdapter::OnDataBegin, this, &AddressBookImport::onDataBegin);
    connect(&adapter, &THkOutlookAdapter::OnData, this, &AddressBookImport::onData);
    connect(&adapter, &THkOutlookAdapter::OnProgress, this, &AddressBookImport::progress);
    connect(&adapter, &THkOutlookAdapter::OnError, this, &AddressBookImport::onError);
    connect(&adapter, &THkOutlookAdapter::OnDataEnd, this, &AddressBookImport::onDataEnd);
    connect(&adapter, &THkOutlookAdapter::OnReadingEnded, this, &AddressBookImport::onReadingEnded);
}

bool AddressBookImport::kontakteMExists() const {
    return m_journal
               .scalar(QStringLiteral("SELECT count(*) FROM Memory.sqlite_master WHERE type = "
                                      "'table' AND name = 'KontakteM'"))
               .toInt() > 0;
}

int AddressBookImport::CreateKontakteM() {
    if (kontakteMExists())
        return -2;
    const bool created = guarded([this] {
        // WHERE 0 selects no row, so only column names and type affinities are taken over. SQLite
        // copies no keys, unique constraints or defaults this way, so KontakteM accepts contacts
        // that Kontakte would refuse.
        m_journal.exec(QStringLiteral("CREATE TABLE Memory.KontakteM AS SELECT * FROM Kontakte "
                                      "WHERE 0"));
    });
    return created ? 0 : -1;
}

void AddressBookImport::dropKontakteM() {
    m_journal.exec(QStringLiteral("DROP TABLE IF EXISTS Memory.KontakteM"));
}

int AddressBookImport::ConnectOutlookProfile(const OutlookProfile& profile) {
    m_adapter.setActive(false);
    m_adapter.DefaultFolder = profile.defaultFolder ? 1 : 0;
    if (!profile.defaultFolder && !profile.folderId.isEmpty())
        m_adapter.FolderID = profile.folderId;
    m_adapter.Username = profile.username;
    m_adapter.Password = profile.password;
    m_adapter.TimeoutMs = profile.timeout > 0 ? profile.timeout : OutlookProfile().timeout;
    m_log.line(QStringLiteral(" Connection: ") + profile.connectionName);
    m_log.line(QStringLiteral(" Login-Infos:"));
    m_log.line(QStringLiteral(" DefaultFolder: ") +
               (profile.defaultFolder ? QStringLiteral("True") : QStringLiteral("False")));
    m_log.line(QStringLiteral(" FolderID: ") + m_adapter.FolderID);
    if (!profile.defaultFolder &&
        carddav::passwordTravelsInClear(m_adapter.FolderID, profile.password))
        m_log.line(u' ' + carddav::passwordInClearWarning().replace(u'\n', u' '));
    if (kontakteMExists()) {
        m_journal.exec(QStringLiteral("DELETE FROM Memory.KontakteM"));
    } else {
        m_log.line(QStringLiteral(" Erstelle Memory-Table 'KontakteM' ..."));
        const int created = CreateKontakteM();
        m_log.line(created == 0    ? QStringLiteral(" ... erfolgreich erstellt")
                   : created == -1 ? QStringLiteral(" ... fehlgeschlagen")
                                   : QStringLiteral(" Tabelle 'KontakteM' existiert bereits!?"));
        if (created != 0)
            return created;
    }
    m_profile = profile;
    m_failed = false;
    m_begun = false;
    m_lastError.clear();
    m_adapter.setActive(true);
    return 0;
}

QString AddressBookImport::connectFailure(int rc) {
    return rc == -2 ? QStringLiteral("Tabelle 'KontakteM' existiert bereits!?")
                    : QStringLiteral("Create Memory-Table fehlgeschlagen");
}

void AddressBookImport::onReadingEnded(bool complete) {
    if (!m_profile)
        return;
    m_profile.reset();
    if (!complete && m_lastError.isEmpty())
        m_lastError = QStringLiteral("Das Lesen des Adressbuchs wurde abgebrochen");
    // without a whole reading the merge would take the profile's missing contacts for deleted
    Q_EMIT readingEnded(complete && m_begun ? 0 : -1);
}

bool AddressBookImport::isDuplicate(const QVariantMap& values) {
    QStringList key;
    for (const char* field : {"Name", "Vorname", "UID"}) {
        const QVariant v = values.value(QLatin1String(field));
        // NULL counts as different from every other value in a unique index
        if (v.isNull())
            return false;
        key << v.toString();
    }
    const QString joined = key.join(QChar(0x1f));
    if (m_keys.contains(joined))
        return true;
    m_keys.insert(joined);
    return false;
}

void AddressBookImport::onDataBegin() {
    m_count = 0;
    m_duplicates = 0;
    m_keys.clear();
    m_begun = true;
    m_started = QDateTime::currentDateTime();
    m_log.line(QStringLiteral(" OnDataBegin"));
}

void AddressBookImport::onData(const ContactPairs& pairs) {
    if (!m_profile)
        return;
    ++m_count;
    m_log.line(QStringLiteral(" SearchResult: ") + QString::number(m_count));
    QStringList columns{QStringLiteral("Datenursprung")};
    QVariantMap values{{QStringLiteral("Datenursprung"), m_profile->connectionName}};
    for (const auto& [name, value] : pairs) {
        if (m_log.isOn())
            m_log.line(QStringLiteral(" Attribut: ") + name + QStringLiteral(" Value: ") + value);
        const QString mapped = m_profile->mapping.fieldFor(name);
        const qsizetype known = FieldMapping::indexOfName(contactFields(), mapped);
        if (known < 0 || columns.contains(contactFields().at(known)))
            continue;
        columns << contactFields().at(known);
        values.insert(contactFields().at(known), cleanName(value));
    }
    if (isDuplicate(values)) {
        ++m_duplicates;
        m_log.line(QStringLiteral(" Doppelter Kontakt ausgelassen: ") +
                   values.value(QStringLiteral("UID")).toString());
        return;
    }
    QStringList placeholders;
    for (const QString& c : columns)
        placeholders << u':' + c;
    try {
        m_journal.exec(
            QStringLiteral("INSERT INTO Memory.KontakteM (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
            values);
    } catch (const std::exception& e) {
        m_log.line(QStringLiteral(" Exception: ") + QString::fromUtf8(e.what()));
    }
    QCoreApplication::processEvents();
}

void AddressBookImport::onError(const QString& text) {
    m_failed = true;
    m_lastError = text;
    m_log.line(QStringLiteral(" OnError: ") + text);
}

void AddressBookImport::onDataEnd() {
    m_log.line(QStringLiteral(" OnDataEnd"));
    if (m_duplicates > 0)
        m_log.line(QStringLiteral(" Doppelte Kontakte ausgelassen: %1").arg(m_duplicates));
    m_log.line(
        QStringLiteral(" Dauer: %1 ms").arg(m_started.msecsTo(QDateTime::currentDateTime())));
    Q_EMIT progress(0);
}

void AddressBookImport::UpdateTabKontakte(const OutlookProfile& profile, int mode) {
    const QVariantMap name{{QStringLiteral("ConnectionName"), profile.connectionName}};
    const auto run = [&](const QString& what, const QString& sql) {
        m_log.line(u' ' + what);
        m_log.line(QStringLiteral(" RowsAffected: ") + QString::number(m_journal.exec(sql, name)));
    };
    m_log.line(QStringLiteral(" UpdateTabKontakte(Modus %1): gestartet ...").arg(mode));
    // A statement that throws leaves the function before commit(), so the delete is not committed
    // without the insert that follows it.
    DbTransaction transaction(m_journal);
    if (mode == 0) {
        // The profile's rows go first; otherwise NOT EXISTS below would find them and keep the old
        // data.
        run(QStringLiteral("DELETE FROM ..."),
            QStringLiteral("DELETE FROM Kontakte WHERE Datenursprung = :ConnectionName"));
        // a contact another profile copied already keeps its row: name and UID are unique
        run(QStringLiteral("INSERT INTO ..."),
            QStringLiteral("INSERT INTO Kontakte (%1) SELECT %1 FROM Memory.KontakteM m WHERE %2\n"
                           "AND NOT EXISTS (SELECT 1 FROM Kontakte k WHERE k.UID = m.UID AND "
                           "k.Name = m.Name AND k.Vorname = m.Vorname)")
                .arg(CopiedColumns, HasNumber));
    } else {
        // UIDs that are NULL would make NOT IN unknown for every row: they are left out
        run(QStringLiteral("DELETE FROM ..."),
            QStringLiteral("DELETE FROM Kontakte WHERE Datenursprung = :ConnectionName\n"
                           "AND UID NOT IN (SELECT UID FROM Memory.KontakteM WHERE UID IS NOT "
                           "NULL)"));
        // Runs after the delete and before the update. A row added here has the same Editiert as
        // its source, so the comparison in the UPDATE leaves it alone.
        run(QStringLiteral("INSERT INTO ..."),
            QStringLiteral("INSERT INTO Kontakte (%1) SELECT %1 FROM Memory.KontakteM m\n"
                           "WHERE %2 AND m.UID NOT IN (SELECT UID FROM Kontakte WHERE UID IS "
                           "NOT NULL)")
                .arg(CopiedColumns, HasNumber));
        // Gives "UID = m.UID", "Arbeit = m.Arbeit" and so on. The UPDATE copies a contact only
        // when its Editiert is later; an equal value, or NULL on either side, changes nothing.
        QStringList assignments;
        for (const QString& c : CopiedColumns.split(QStringLiteral(", ")))
            assignments << c + QStringLiteral(" = m.") + c;
        run(QStringLiteral("UPDATE ..."),
            QStringLiteral("UPDATE Kontakte AS k SET %1\nFROM Memory.KontakteM AS m\n"
                           "WHERE m.UID = k.UID AND m.Editiert > k.Editiert")
                .arg(assignments.join(QStringLiteral(", "))));
    }
    // Inside the transaction, so the new numbers and their keys are committed together.
    fillContactKeys(profile.connectionName);
    transaction.commit();
}

void AddressBookImport::fillContactKeys(const QString& profile) {
    QSqlQuery q = m_journal.select(
        QStringLiteral("SELECT ID, Name, Vorname, Arbeit, Mobil, Privat, ArbeitK, MobilK, "
                       "PrivatK FROM Kontakte WHERE Datenursprung = :Profil"),
        {{QStringLiteral("Profil"), profile}});
    // The records are copied out and the SELECT is released before the UPDATEs touch the table it
    // reads.
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    q = QSqlQuery();
    // row is a copy for applyContactSaveRule to work on, and the keys are read back from it. A
    // false result means no UPDATE for this contact.
    for (QSqlRecord row : rows) {
        if (!applyContactSaveRule(row))
            continue;
        m_journal.exec(QStringLiteral("UPDATE Kontakte SET ArbeitK = :ArbeitK, MobilK = :MobilK, "
                                      "PrivatK = :PrivatK WHERE ID = :ID"),
                       {{QStringLiteral("ArbeitK"), row.value(QStringLiteral("ArbeitK"))},
                        {QStringLiteral("MobilK"), row.value(QStringLiteral("MobilK"))},
                        {QStringLiteral("PrivatK"), row.value(QStringLiteral("PrivatK"))},
                        {QStringLiteral("ID"), row.value(QStringLiteral("ID"))}});
    }
}

} // namespace qvn
