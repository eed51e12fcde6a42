#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qvn {

class TRadioGroup;

// Settings page "User Settings": style and start behaviour, keys, incoming calls, e-mail text.
class PageUserSettings : public QWidget {
    Q_OBJECT
public:
    explicit PageUserSettings(QWidget* parent = nullptr);

    QComboBox* StyleComboBox;
    QCheckBox* CBWinRun;
    QCheckBox* CBRunMinimized;
    QCheckBox* CBDeviceLocalSettingsForAll;
    QCheckBox* CBAdmin;
    QCheckBox* CBShowException;
    QCheckBox* CBWriteException;
    QCheckBox* CBFirstStartup; // hidden first-start marker
    QLineEdit* EdiKey;         // hidden administrator marker
    QComboBox* CBHotKey;
    QLineEdit* EdiHotkey;
    QLineEdit* EdiHotKeyStore;
    QLabel* LabGlobalShortcuts; // the desktop's service that holds the keys, where one does
    QLabel* LabDesktopShortcut; // the desktop's own shortcut for the dial key: its state
    QPushButton* BtnDesktopShortcutCreate;
    QPushButton* BtnDesktopShortcutRemove;
    QLabel* LabAlarmShortcut; // the same for the alarm key
    QPushButton* BtnAlarmShortcutCreate;
    QPushButton* BtnAlarmShortcutRemove;
    QLabel* LabShortcutServices; // the desktop's shortcut services: which one serves here
    QComboBox* CBShortkey;
    QCheckBox* CBShowCallMessageWindow;
    QCheckBox* CBKontaktSuchen;
    QCheckBox* CBBackToCallLog;
    QLineEdit* EdiForward;
    QCheckBox* CBAutoForward;
    TRadioGroup* RGScreenPop; // 0 off, 1 open an address, 2 start a program
    QLineEdit* EdiScreenPopUrl;
    QLineEdit* EdiScreenPopProgram;
    QLineEdit* EdiScreenPopArgs;
    QCheckBox* CBDesktopNotify;
    QPlainTextEdit* MemoMailText;
    QLabel* ImgMailHelp;

private:
    QWidget* windowsTab();
    QWidget* keysTab();
    QWidget* desktopShortcutGroup(QWidget* tab);
    QWidget* propertiesTab();
    QWidget* screenPopGroup(QWidget* tab);
    QWidget* mailTab();
};

// The function-key names F1 ... F12 of the hotkey choices.
QStringList functionKeyNames();

} // namespace qvn
