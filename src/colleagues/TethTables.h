#pragma once

#include "data/LiveTable.h"

namespace qvn {

class DbConnection;

// The colleagues and their rights (`QVNTether`) as the grid "Berechtigungen" edits them: the
// identity text sorted ascending and read-only, every right a check box over "T"/"F", the
// column `Chat` hidden by the grid. Rows come only from pairing; the grid edits and deletes.
class TethRightsTable : public LiveTable {
    Q_OBJECT
public:
    explicit TethRightsTable(DbConnection& db, QObject* parent = nullptr);

    // The grid's columns in order; the grid hides the others.
    static QStringList shownFields();

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool isFlag(int column) const;
    bool m_writingFlag = false;
};

// The alarm texts (`QVNAlarme`): "Art" read-only, the text editable; rows are neither added
// nor deleted.
class TethAlarmTexts : public LiveTable {
    Q_OBJECT
public:
    explicit TethAlarmTexts(DbConnection& db, QObject* parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
};

} // namespace qvn
