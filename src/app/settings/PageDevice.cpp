#include "app/settings/PageDevice.h"

#include "widgets/ControlProperty.h"
#include "widgets/Controls.h"
#include "widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

PageDevice::PageDevice(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSDevice"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(this, QStringLiteral("Bitte wählen Sie die Steuerungsart:")));
    // The entries stand in the same order as the tabs added below: 0 TAPI, 1 STAP, 2 uaCSTA, 3
    // SIP. Keep both orders equal, so that one index can serve for the list and the tabs.
    CBDeviceSteuerung = combo(this, "CBDeviceSteuerung",
                              {QStringLiteral("TAPI [CTI]"), QStringLiteral("STAP [CTI]"),
                               QStringLiteral("uaCSTA [CTI]"), QStringLiteral("SIP [VOIP]")});
    layout->addWidget(CBDeviceSteuerung);

    PCDevice = new QTabWidget(this);
    PCDevice->setObjectName(QStringLiteral("PCDevice"));
    // addTab() makes the tab widget the owner of the returned page. The calls also set the public
    // pointers, so leaving one out would leave the pointers of that tab unset.
    PCDevice->addTab(tapiTab(), QStringLiteral("TAPI"));
    PCDevice->addTab(stapTab(), QStringLiteral("STAP"));
    PCDevice->addTab(uaCstaTab(), QStringLiteral("uaCSTA"));
    PCDevice->addTab(sipTab(), QStringLiteral("SIP"));
    // Stretch 1 lets the tabs take the spare height, which is why this layout needs no stretch at
    // its end.
    layout->addWidget(PCDevice, 1);
}

void PageDevice::showTapiLines(const QStringList& names) {
    if (CBTapiLine->count() != 0)
        return;
    CBTapiLine->addItems(names);
    // An index restored before the list was there.
    const QVariant pending = CBTapiLine->property(PendingItemIndex);
    if (pending.isValid() && pending.toInt() < CBTapiLine->count())
        CBTapiLine->setCurrentIndex(pending.toInt());
    CBTapiLine->setProperty(PendingItemIndex, QVariant());
}

QCheckBox* PageDevice::debugBox(LinkKind kind) const {
    return findChild<QCheckBox*>(QStringLiteral("CBDebugDevice") + linkKindControlName(kind));
}

QWidget* PageDevice::tapiTab() {
    QWidget* tab = page("TSDeviceTapi");
    auto* layout = new QVBoxLayout(tab);
    // The list of lines starts without entries, as the lines depend on the telephony system of the
    // machine.
    CBTapiLine = combo(tab, "CBTapiLine", {}, QStringLiteral("Line auswählen"));
    RGTapiKonferenz =
        new TRadioGroup(QStringLiteral("RGTapiKonferenz"), QStringLiteral("Konferenz-Modus"),
                        {QStringLiteral("Transfer"), QStringLiteral("MakeCall")}, tab);
    // Index 0 selects "Transfer" as the starting conference mode; "MakeCall" is index 1.
    RGTapiKonferenz->setItemIndex(0);
    layout->addWidget(CBTapiLine);
    layout->addWidget(RGTapiKonferenz);
    // No member keeps this box, nor the Debug boxes of the other tabs. The name given here is what
    // tells them apart, so it must stay different for each tab.
    layout->addWidget(check(tab, "CBDebugDeviceTapi", QStringLiteral(" Debug")));
    layout->addStretch();
    return tab;
}

QWidget* PageDevice::stapTab() {
    QWidget* tab = page("TSDeviceStap");
    auto* form = new QFormLayout(tab);
    EdiHost = edit(tab, "EdiHost", QStringLiteral("192.168.10.20"));
    // The port is a digit field, while host and command line take free text.
    EdiPort = digitEdit(tab, "EdiPort", QStringLiteral("2556"));
    EdiBefehlStap = edit(tab, "EdiBefehlStap", QStringLiteral("CR3"));
    form->addRow(QStringLiteral("Host: "), EdiHost);
    form->addRow(QStringLiteral("Port: "), EdiPort);
    form->addRow(QStringLiteral("Befehlszeile:"), EdiBefehlStap);
    auto* buttons = new QHBoxLayout;
    ButStapOpen = button(tab, "ButStapOpen", QStringLiteral("Open"));
    ButStapClose = button(tab, "ButStapClose", QStringLiteral("Close"));
    buttons->addWidget(ButStapOpen);
    buttons->addWidget(ButStapClose);
    buttons->addStretch();
    form->addRow(buttons);
    form->addRow(check(tab, "CBDebugDeviceStap", QStringLiteral(" Debug")));
    return tab;
}

QWidget* PageDevice::uaCstaTab() {
    QWidget* tab = page("TSDeviceUaCSTA");
    auto* form = new QFormLayout(tab);
    EdiDeskServer = edit(tab, "EdiDeskServer");
    EdiDeskServer->setPlaceholderText(QStringLiteral("192.168.10.20:5060"));
    EdiDeskExtension = edit(tab, "EdiDeskExtension");
    EdiDeskUser = edit(tab, "EdiDeskUser");
    EdiDeskUser->setPlaceholderText(QStringLiteral("wie Nebenstelle"));
    EdiDeskPasswort = passwordEdit(tab, "EdiDeskPasswort");
    form->addRow(QStringLiteral("Telefonanlage:"), EdiDeskServer);
    form->addRow(QStringLiteral("Nebenstelle:"), EdiDeskExtension);
    form->addRow(QStringLiteral("User:"), EdiDeskUser);
    form->addRow(QStringLiteral("Passwort:"), EdiDeskPasswort);
    CBDeskUaCsta = check(tab, "CBDeskUaCsta", QStringLiteral("Telefon nimmt uaCSTA"));
    // Commands to the phone are not sent yet: the phone is watched only.
    CBDeskUaCsta->setEnabled(false);
    CBDeskUaCsta->setToolTip(QStringLiteral("Das Tischtelefon wird beobachtet; Befehle über uaCSTA "
                                            "werden noch nicht gesendet."));
    form->addRow(CBDeskUaCsta);
    ButDeskConnect = button(tab, "ButDeskConnect", QStringLiteral("Verbinden"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButDeskConnect);
    buttons->addStretch();
    form->addRow(buttons);
    form->addRow(label(tab, QStringLiteral("Quorvin beobachtet die Anrufe Ihrer Nebenstelle an der "
                                           "Telefonanlage (Dialog-Ereignisse).")));
    form->addRow(check(tab, "CBDebugDeviceUaCsta", QStringLiteral(" Debug")));
    return tab;
}

QWidget* PageDevice::sipTab() {
    QWidget* tab = page("TSDeviceSip");
    auto* form = new QFormLayout(tab);
    EdiSipServer = edit(tab, "EdiSipServer");
    EdiSipUser = edit(tab, "EdiSipUser");
    EdiSipProxy = edit(tab, "EdiSipProxy");
    EdiSipExtension = edit(tab, "EdiSipExtension");
    // The password gets its own kind of field, unlike the plain text fields above it.
    EdiSipPasswort = passwordEdit(tab, "EdiSipPasswort");
    form->addRow(QStringLiteral("SIP-Server:"), EdiSipServer);
    form->addRow(QStringLiteral("User:"), EdiSipUser);
    form->addRow(QStringLiteral("Proxy:"), EdiSipProxy);
    form->addRow(QStringLiteral("Nebenstelle:"), EdiSipExtension);
    form->addRow(QStringLiteral("Passwort:"), EdiSipPasswort);
    // By its label this box adds SIP as a further device, so it is a separate setting from the
    // entry "SIP [VOIP]" in CBDeviceSteuerung.
    CBSip = check(tab, "CBSip", QStringLiteral("als weiteres Device aktivieren"));
    form->addRow(CBSip);
    auto* buttons = new QHBoxLayout;
    ButSipRegister = button(tab, "ButSipRegister", QStringLiteral("Register"));
    ButSipUnregister = button(tab, "ButSipUnregister", QStringLiteral("Unregister"));
    buttons->addWidget(ButSipRegister);
    buttons->addWidget(ButSipUnregister);
    buttons->addStretch();
    form->addRow(buttons);
    form->addRow(check(tab, "CBDebugDeviceSip", QStringLiteral(" Debug")));
    return tab;
}

} // namespace qvn
