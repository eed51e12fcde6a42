#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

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
    QComboBox* CBTethGruppe;
    QComboBox* CBTethPasswort;
    // Shown while the group password is the preset one, which everybody knows.
    QLabel* LabTethPresetPassword;
    // Where the peer service looks for the group.
    QLineEdit* EdiTethMulticast;
    QLineEdit* EdiTethPort;
    QLineEdit* EdiTethAdapter;
    QLineEdit* EdiTethPeers;
    QWidget* TSTethBerechtigungen;
    QTableView* GridTethBerechtigungen;
    QWidget* TSTethAlarme;
    QComboBox* CBAlarmKey;
    QLineEdit* EdiAlarmKeyStore;
    QTableView* GridTethAlarme;

    static inline const QString PresetPassword = QStringLiteral("Brisola");
    static inline const QString PresetGroup = QStringLiteral("Quorvin");

private:
    QWidget* connectionTab();
    QWidget* rightsTab();
    QWidget* alarmTab();
    // An edit with a combo box of presets beside it; a picked preset is copied into the edit.
    QWidget* withPresets(QWidget* parent, QLineEdit* edit, QComboBox* presets);
};

} // namespace qvn
