/*
 * Declares the device page as a set of public control pointers, through which other code fills,
 * reads and connects the controls. The pointers have no initial values here and become valid while
 * the constructor runs; the widgets belong to the page's widget tree and must not be deleted
 * through them.
 */
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qvn {

class TRadioGroup;

// Settings page "Device": the device choice and one tab per kind of device.
class PageDevice : public QWidget {
    Q_OBJECT
public:
    explicit PageDevice(QWidget* parent = nullptr);

    QComboBox* CBDeviceSteuerung;
    QTabWidget* PCDevice;
    QComboBox* CBTapiLine;
    TRadioGroup* RGTapiKonferenz;
    QLineEdit* EdiHost;
    QLineEdit* EdiPort;
    QLineEdit* EdiBefehlStap;
    QPushButton* ButStapOpen;
    QPushButton* ButStapClose;
    QLineEdit* EdiSipServer;
    QLineEdit* EdiSipUser;
    QLineEdit* EdiSipProxy;
    QLineEdit* EdiSipExtension;
    QLineEdit* EdiSipPasswort;
    QCheckBox* CBSip;
    QPushButton* ButSipRegister;
    QPushButton* ButSipUnregister;

private:
    // Each function builds one tab and sets that tab's pointers; the constructor calls each of
    // them once.
    QWidget* tapiTab();
    QWidget* stapTab();
    QWidget* uaCstaTab();
    QWidget* sipTab();
};

} // namespace qvn
