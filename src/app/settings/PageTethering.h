#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace qvn {

// Settings page "Tethering": the colleague network's connection, rights and alarms.
class PageTethering : public QWidget {
    Q_OBJECT
public:
    explicit PageTethering(QWidget* parent = nullptr);

    QTabWidget* PCTethering;
    QCheckBox* CBTethering;
    QLineEdit* EdiTethGruppe;
    QLineEdit* EdiTethPasswort;
    QLineEdit* EdiTethName;
    QLineEdit* EdiTethVorname;
    QLineEdit* EdiTethNumber;
    QCheckBox* CBTethAlarmierung;
    QCheckBox* CBTethDebug;
    QWidget* TSTethAlarme;
    QComboBox* CBAlarmKey;
    QLineEdit* EdiAlarmKeyStore;

private:
    QWidget* connectionTab();
    QWidget* alarmTab();
};

} // namespace qvn
