#pragma once

#include "data/PhonebookConnectors.h"

#include <QList>
#include <QString>

namespace qvn {

class DbConnection;

// The search over every phonebook: its hits are collected in the memory table
// Memory.Phonebook (Source, Anrede, Titel, Name, Vorname, Arbeit, Mobil, Privat), which each
// search makes anew. The local steps read Kontakte and CallLog of `db` (a connection of the
// journal database with "Memory" attached); the outside steps are the installed connectors'.
namespace phonebook {

// One row of Memory.Phonebook.
struct Hit {
    QString source, name, vorname, arbeit, mobil, privat, anrede, titel;
};

// Makes Memory.Phonebook anew from the contacts whose name, first name or one of the three
// numbers holds `text` (names in any letter case). Hand-entered contacts get the source
// "Kontakte", copied ones the name of the phonebook they were copied from.
void SearchKontakte(DbConnection& db, const QString& text);
// Appends one row per distinct journal name and partner number (the called number of an
// outgoing call, the caller's of any other) whose name or partner number holds `text`; the
// number is put into Arbeit, the source is "CallLog".
void SearchCallLog(DbConnection& db, const QString& text);

// The whole search: both local steps at once (an engine error ends the search: thrown), then
// the LDAP and the external database steps of `connectors`, which run on and report through
// `report` as their sources answer. Without connectors `finished` runs at once, with nothing.
void search(DbConnection& db, const QString& text, PhonebookConnectors* connectors,
            PhonebookSearchReport report);

// The rows of Memory.Phonebook, grouped by source in the order the steps appended them.
QList<Hit> hitsBySource(DbConnection& db);

} // namespace phonebook

} // namespace qvn
