/*
 * Provides the two editable table models for colleague rights and alarm texts. Both write an edit
 * to the database as soon as a field changes and decide in flags() which cells can be edited. The
 * rights model shows its "T"/"F" columns as check boxes: data() turns the text into a check state,
 * and setData() turns a click back into text, with m_writingFlag opening the cell for that one
 * write.
 */
#include "colleagues/TethTables.h"

#include "data/DbConnection.h"

#include <QSqlRecord>

namespace qvn {

namespace {
// Columns are recognised as flags by these names, so their position in the table does not matter.
const QStringList FlagFields = {QStringLiteral("CallState"), QStringLiteral("CallPopup"),
                                QStringLiteral("Hilfe"),     QStringLiteral("Feuer"),
                                QStringLiteral("Polizei"),   QStringLiteral("Amok"),
                                QStringLiteral("Chat")};
} // namespace

TethRightsTable::TethRightsTable(DbConnection& db, QObject* parent)
    : LiveTable(QStringLiteral("QVNTether"), db.database(), parent) {
    setEditStrategy(QSqlTableModel::OnFieldChange);
    // The sort order has to be set before select(), which builds its query from it.
    setSort(fieldIndex(QStringLiteral("ManagerText")), Qt::AscendingOrder);
    const QStringList captions = {QStringLiteral("Name, Vorname"),
                                  QStringLiteral("Status Nst."),
                                  QStringLiteral("Popup bei Anruf"),
                                  QStringLiteral("Hilferuf"),
                                  QStringLiteral("Feuer"),
                                  QStringLiteral("Polizei"),
                                  QStringLiteral("Amok"),
                                  QStringLiteral("Chat")};
    // Chat is not among the shown fields but gets a caption too. That makes eight fields, matched
    // to the eight captions by position.
    const QStringList fields = shownFields() << QStringLiteral("Chat");
    for (int i = 0; i < fields.size(); ++i)
        setHeaderData(fieldIndex(fields[i]), Qt::Horizontal, captions[i]);
    select();
}

QStringList TethRightsTable::shownFields() {
    return {QStringLiteral("ManagerText"), QStringLiteral("CallState"), QStringLiteral("CallPopup"),
            QStringLiteral("Hilfe"),       QStringLiteral("Feuer"),     QStringLiteral("Polizei"),
            QStringLiteral("Amok")};
}

bool TethRightsTable::isFlag(int column) const {
    return FlagFields.contains(record().fieldName(column));
}

QVariant TethRightsTable::data(const QModelIndex& index, int role) const {
    if (!isFlag(index.column()))
        return LiveTable::data(index, role);
    // Anything but "T", NULL included, counts as not set.
    const bool on = LiveTable::data(index, Qt::EditRole).toString() == QLatin1String("T");
    if (role == Qt::CheckStateRole)
        return on ? Qt::Checked : Qt::Unchecked;
    // Keeps the letters "T" and "F" from appearing next to the check box.
    if (role == Qt::DisplayRole)
        return QVariant();
    return LiveTable::data(index, role);
}

bool TethRightsTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    // QSqlTableModel::setData refuses a cell whose flags() lack ItemIsEditable, so the flag is
    // raised for the duration of the call and lowered before returning.
    if (isFlag(index.column()) && role == Qt::CheckStateRole) {
        // The check box is the flag's only editor: the text is written under its hand.
        m_writingFlag = true;
        const bool written = LiveTable::setData(
            index, value.toInt() == Qt::Checked ? QStringLiteral("T") : QStringLiteral("F"),
            Qt::EditRole);
        m_writingFlag = false;
        return written;
    }
    return LiveTable::setData(index, value, role);
}

Qt::ItemFlags TethRightsTable::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isFlag(index.column()))
        return base;
    // Outside such a write a flag cell is checkable but not editable, so the view opens no text
    // editor on it.
    return m_writingFlag ? base | Qt::ItemIsUserCheckable | Qt::ItemIsEditable
                         : base | Qt::ItemIsUserCheckable;
}

TethAlarmTexts::TethAlarmTexts(DbConnection& db, QObject* parent)
    : LiveTable(QStringLiteral("QVNAlarme"), db.database(), parent) {
    setEditStrategy(QSqlTableModel::OnFieldChange);
    setHeaderData(fieldIndex(QStringLiteral("AlarmTyp")), Qt::Horizontal, QStringLiteral("Art"));
    setHeaderData(fieldIndex(QStringLiteral("Alarmierungstext")), Qt::Horizontal,
                  QStringLiteral("Alarmierungstext"));
    select();
}

// Editing is limited to the text column; the alarm type stays as stored.
Qt::ItemFlags TethAlarmTexts::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return record().fieldName(index.column()) == QLatin1String("Alarmierungstext")
               ? base | Qt::ItemIsEditable
               : base;
}

} // namespace qvn
