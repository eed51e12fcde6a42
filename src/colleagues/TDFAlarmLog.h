#pragma once

#include <QWidget>

class QPushButton;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;

namespace qvn {

class DbConnection;

// "Alarm-Historie": the alarm log grouped by day (relative to today) and alarm type, newest
// first, with the direction as a picture; below it, for the alarms I sent, whether each
// colleague has answered. Opens the report's print preview.
class TDFAlarmLog : public QWidget {
    Q_OBJECT
public:
    explicit TDFAlarmLog(DbConnection& db, QWidget* parent = nullptr);

    QTreeView* GridAlarmLog;
    QStandardItemModel* QueAlarmLog;
    QTreeWidget* ListSendStatus;
    QPushButton* ButFirstGroup;
    QPushButton* ButExpandAll;
    QPushButton* ButCollapseAll;
    QPushButton* ButPreview;
    QPushButton* ButSchliessen;

    // Re-reads the log (after every write).
    void refresh();
    void expandFirstGroup();
    // Builds the report and shows its preview (modal).
    void showPreview();

private:
    void readLog();
    void readSendStatus();

    DbConnection& m_db;
};

// The picture of a log row's direction: sent, sent and refused, received, received refused.
QIcon directionPicture(const QString& richtung, const QString& event);

} // namespace qvn
