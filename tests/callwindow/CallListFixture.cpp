/*
 * Writes journal rows by SQL and reads back what the call list shows for them. The page searches
 * and reads while the event loop runs, so typeFilter, waitForReads and readAll spin that loop
 * until the page reports itself idle. callColumn goes through readAll first, so calling it also
 * expands and loads the list.
 */
#include "CallListFixture.h"

#include "base/AllgProz.h"
#include "callwindow/calllist/CallListModel.h"
#include "callwindow/calllist/CallListPage.h"

#include <QTest>

namespace qvn::test {

int addJournalRow(DataModuleFixture& data, const JournalRow& row) {
    // The counter lives as long as the process and does not restart per fixture, so a later test's
    // first row need not be 1. Use the returned number.
    static int nextCallId = 1;
    const int callId = nextCallId++;
    // :CallID stands twice in VALUES, so Handle receives the same number as CallID.
    data.dm.Database().exec(
        QStringLiteral("INSERT INTO CallLog (Zeitpunkt, CallID, Handle, CallerID, CalledID, "
                       "Name, Richtung, Connect, Dauer, DauerSek, Notiz, Sitzung) VALUES "
                       "(:Zeitpunkt, :CallID, :CallID, :CallerID, :CalledID, :Name, :Richtung, "
                       ":Connect, :Dauer, :DauerSek, :Notiz, :Sitzung)"),
        {{"Zeitpunkt", row.zeitpunkt},
         {"CallID", callId},
         {"CallerID", row.callerId},
         {"CalledID", row.calledId},
         {"Name", row.name},
         {"Richtung", row.richtung},
         {"Connect", row.connected ? QVariant(row.zeitpunkt) : QVariant()},
         {"Dauer", row.dauerSek.isValid()
                       ? QVariant(TAllgProz::SecondsToHMS(row.dauerSek.toLongLong()))
                       : QVariant()},
         {"DauerSek", row.dauerSek},
         {"Notiz", row.notiz},
         {"Sitzung", data.dm.sessionMark()}}); // a row of this run, as the links write it
    return callId;
}

bool typeFilter(CallListPage& page, const QString& text) {
    page.setTypingFilter(text);
    // False when the search is still running after qWaitFor's default five seconds.
    return QTest::qWaitFor([&] { return !page.searching(); });
}

int columnOf(const CallListModel& model, const QString& objectName) {
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerData(c, Qt::Horizontal, CallListModel::ColumnNameRole) == objectName)
            return c;
    return -1;
}

bool waitForReads(CallListPage& page) {
    return QTest::qWaitFor([&] { return !page.reading(); });
}

void readAll(CallListPage& page) {
    page.expandAll();
    CallListModel& model = *page.model();
    // Requests the rows of all groups that still have some to fetch, then waits once for all of
    // them together.
    for (int g = 0; g < model.rowCount(); ++g)
        if (model.canFetchMore(model.index(g, 0)))
            model.fetchMore(model.index(g, 0));
    waitForReads(page);
}

QStringList groupLabels(const CallListModel& model) {
    QStringList labels;
    for (int g = 0; g < model.rowCount(); ++g)
        labels << model.index(g, 0).data(CallListModel::GroupLabelRole).toString();
    return labels;
}

QStringList callColumn(CallListPage& page, const QString& objectName) {
    readAll(page);
    const CallListModel& model = *page.model();
    // Looked up by object name, so the result does not depend on the column order.
    const int column = columnOf(model, objectName);
    QStringList values;
    for (int g = 0; g < model.rowCount(); ++g) {
        const QModelIndex group = model.index(g, 0);
        for (int r = 0; r < model.rowCount(group); ++r) {
            const QModelIndex cell = model.index(r, column, group);
            // read at once: a call the list has not read yet shows nothing until it is
            if (model.call(cell))
                values << cell.data().toString();
        }
    }
    return values;
}

} // namespace qvn::test
