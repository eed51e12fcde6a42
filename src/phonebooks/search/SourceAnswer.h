#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qvn {

// What one phonebook source answered to a search, made on its worker thread: the hits with
// their fields (already cut to the sizes of Memory.Phonebook), why it failed, and what the
// user should know about what was left out.
struct SourceAnswer {
    QList<QMap<QString, QString>> hits;
    // Empty when the source answered in full or in part; else the German reason.
    QString failure;
    // True when the failure came after the connection was made (the search itself failed).
    bool connected = false;
    // The database server refused the log-in: the caller may ask the user and try again.
    bool logInRefused = false;
    QStringList notes;
};

// The bounds of what one source may hand over.
namespace sourcebounds {

// Hits taken from one source; a directory's size limit is never set higher.
constexpr int MaxHits = 1000;
// One directory answer (an entry with all its values) larger than this ends the search.
constexpr int MaxMessageBytes = 1 << 20;

// Cuts the values to the sizes of their Memory.Phonebook fields; returns how many were cut.
int cutToFieldSizes(QMap<QString, QString>& values);
// The note for hits whose values were cut, or for a source that had more hits than it gave.
QString cutValuesNote(int count);
QString moreHitsNote(int taken);

} // namespace sourcebounds

} // namespace qvn
