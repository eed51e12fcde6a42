#pragma once

#include "links/LinkActions.h"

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

    // The TAPI link's lines: an empty line list takes them (with the line restored before
    // they were there); a filled one stays as it is.
    void showTapiLines(const QStringList& names);
    // The " Debug" box of a link's tab.
    QCheckBox* debugBox(LinkKind kind) const;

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
    QLineEdit* EdiDeskServer;
    QLineEdit* EdiDeskExtension;
    QLineEdit* EdiDeskUser;
    QLineEdit* EdiDeskPasswort;
    QCheckBox* CBDeskUaCsta;
    QPushButton* ButDeskConnect;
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
