#pragma once

#include <QSqlRecord>
#include <functional>

namespace qvn {

class DbConnection;

// The contacts of "Kontakte" one at a time: read by ID, stored through the save rule. The
// list of a window reads its rows in windows of its own; nothing here reads the whole table.
class ContactStore {
public:
    explicit ContactStore(DbConnection& db);

    // Every field of Kontakte, empty: a new contact.
    QSqlRecord blank() const;
    // The contact with this ID; a record without fields when there is none.
    QSqlRecord load(int id) const;
    bool exists(int id) const;
    // The most characters a text field takes; 0 for other fields.
    static int textSize(const QString& field);
    // Stores the contact after the save rule, a new one when its ID is empty, and returns its
    // ID; 0 when the rule discarded it (no name or no number).
    int save(QSqlRecord contact);
    void remove(int id);

private:
    DbConnection& m_db;
};

// Recomputes ArbeitK, MobilK and PrivatK of every contact from Arbeit, Mobil and Privat with
// the dialing settings in force, a slice of IDs at a time; `progress(done, total)` (IDs)
// runs after each slice (a window keeps drawing there). Rows whose keys are right stay untouched.
// Returns the number of contacts changed.
int translateContactNumbers(DbConnection& db,
                            const std::function<void(int done, int total)>& progress = {});

} // namespace qvn
