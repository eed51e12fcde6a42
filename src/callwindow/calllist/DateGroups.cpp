/*
 * Builds the list of date groups from newest to oldest and finds the group of a stored time by
 * comparing texts.
 */
#include "callwindow/calllist/DateGroups.h"

#include <QLocale>

namespace qvn {

QString storedDayStart(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
}

QList<DateGroup> dateGroups(const QDate& today) {
    const QLocale german(QLocale::German, QLocale::Germany);
    QList<DateGroup> groups;
    QDate previous;
    // Each group starts strictly before the one above it; a start that is not is skipped.
    auto add = [&](const QString& label, const QDate& start) {
        if (previous.isValid() && start >= previous)
            return;
        groups.append({label, storedDayStart(start)});
        previous = start;
    };
    add(QStringLiteral("Heute"), today);
    add(QStringLiteral("Gestern"), today.addDays(-1));
    // dayOfWeek() counts from Monday as 1, so on a Wednesday this goes back two days.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    for (QDate day = today.addDays(-2); day >= monday; day = day.addDays(-1))
        add(german.dayName(day.dayOfWeek()), day);
    add(QStringLiteral("Letzte Woche"), monday.addDays(-7));
    const QDate firstOfMonth(today.year(), today.month(), 1);
    // Months that do not start before last week are skipped by add(): on Wednesday the 10th, last
    // week starts on the 1st, so the current month gets no group.
    for (int back = 0; back <= 12; ++back) {
        const QDate month = firstOfMonth.addMonths(-back);
        add(german.toString(month, QStringLiteral("MMMM yyyy")), month);
    }
    groups.append({QStringLiteral("Älter"), QString()});
    return groups;
}

int dateGroupOf(const QList<DateGroup>& groups, const QString& zeitpunkt) {
    // Text order equals time order because the stored form is zero-padded and starts with the
    // year. The first start reached decides.
    for (int i = 0; i < groups.size(); ++i)
        if (zeitpunkt >= groups[i].from)
            return i;
    return int(groups.size()) - 1;
}

} // namespace qvn
