#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace qvn {

// A group of the call list: the rows from `from` (a stored Zeitpunkt text, inclusive) up to
// the `from` of the group before it. The last group has an empty `from`: everything older.
struct DateGroup {
    QString label;
    QString from;
};

// The date groups relative to `today`, newest first: "Heute", "Gestern", the earlier days of
// this week by name, "Letzte Woche", the months of the last year, "Älter".
QList<DateGroup> dateGroups(const QDate& today);

// Index of the group a stored Zeitpunkt text belongs to.
int dateGroupOf(const QList<DateGroup>& groups, const QString& zeitpunkt);

// Stored form of the start of a day, as Zeitpunkt texts are compared.
QString storedDayStart(const QDate& day);

} // namespace qvn
