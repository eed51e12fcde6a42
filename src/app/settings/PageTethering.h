#pragma once

#include "app/settings/SettingsPageHooks.h"
#include "colleagues/ColleagueSettings.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace qvn {

class DbConnection;
class TethAlarmTexts;
class TethRightsTable;

// Settings page "Tethering": the colleague network's connection, rights and alarms. While the
// page is shown it holds the colleague table open in the grid "Berechtigungen", and the alarm
// texts while its tab "Alarme" is the current one. It answers its settings as values and
// says by signals what the user switched.
class PageTethering : public QWidget, public SettingsPageHooks, public ColleagueSettingsSource {
    Q_OBJECT
public:
    explicit PageTethering(QWidget* parent = nullptr);
    ~PageTethering() override;

    // The database of the colleague tables ("DbQVN"); none: the grids stay empty.
    void attach(DbConnection* db);
    void pageEntered() override;
    void pageLeft() override;
    // Deletes the grid's current colleague after asking; rows come back only by pairing.
    void deleteColleague();
    // Shows why the network does not run; empty: it runs (or is off).
    void showStatus(const QString& problem);

    ColleagueSettings colleagueSettings() const override;
    // The network does not start without its whole identity: "Aktiv" goes off, the first empty
    // part takes the focus and the page says why.
    void refuseIncompleteIdentity(const QString& why);
    void setActive(bool on);
    void setGroupPassword(const QString& password);
    // "Alarmierung" can be switched while the network is active.
    void setAlarmsSwitchable(bool on);
    void showAlarmTab(bool on);

    QTabWidget* PCTethering;
    QCheckBox* CBTethering;
    // Why the network is not running although "Aktiv" is checked (hidden while there is none).
    QLabel* LabTethStatus;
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
    QPushButton* ButTethLoeschen;
    QWidget* TSTethAlarme;
    QComboBox* CBAlarmKey;
    QLineEdit* EdiAlarmKeyStore;
    QTableView* GridTethAlarme;

    static inline const QString PresetPassword = QStringLiteral("Brisola");
    static inline const QString PresetGroup = QStringLiteral("Quorvin");

Q_SIGNALS:
    // The user switched "Aktiv".
    void activeClicked(bool on);
    void diagnosticsToggled(bool on);
    void alarmsToggled(bool on);

private:
    QWidget* connectionTab();
    QWidget* rightsTab();
    QWidget* alarmTab();
    // An edit with a combo box of presets beside it; a picked preset is copied into the edit.
    QWidget* withPresets(QWidget* parent, QLineEdit* edit, QComboBox* presets);
    // Opens the tables the shown tab needs and closes the others.
    void openTables();
    void showRights(bool on);
    void showAlarmTexts(bool on);
    void updateDeleteButton();

    DbConnection* m_db = nullptr;
    bool m_shown = false;
    std::unique_ptr<TethRightsTable> m_rights;
    std::unique_ptr<TethAlarmTexts> m_alarmTexts;
};

} // namespace qvn
