#pragma once

#include <QSqlTableModel>
#include <functional>

namespace qvn {

// An editable table of the data module with the data-set events the program handles: a rule
// before a row is posted and an action after a row was deleted. Values are written in the
// engine's storage form (date-times as local-time text, empty texts as NULL).
class LiveTable : public QSqlTableModel {
    Q_OBJECT
public:
    LiveTable(const QString& table, const QSqlDatabase& db, QObject* parent = nullptr);

    // Gets the whole pending row; false discards it without a message.
    std::function<bool(QSqlRecord&)> beforePost;
    std::function<void()> afterDelete;

    // Reads all rows at once: a half-read table would keep the database snapshot it started
    // with, and a later write of this connection would fail once another one has written.
    bool select() override;

protected:
    bool insertRowIntoTable(const QSqlRecord& values) override;
    bool updateRowInTable(int row, const QSqlRecord& values) override;
    bool deleteRowFromTable(int row) override;
};

} // namespace qvn
