#include "app/settings/PageTethering.h"

#include "app/settings/PageUserSettings.h"
#include "widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

PageTethering::PageTethering(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSTethering"));
    PCTethering = new QTabWidget(this);
    PCTethering->setObjectName(QStringLiteral("PCTethering"));
    PCTethering->addTab(connectionTab(), QStringLiteral("Verbindung"));
    PCTethering->addTab(page("TSTethBerechtigungen"), QStringLiteral("Berechtigungen"));
    PCTethering->addTab(alarmTab(), QStringLiteral("Alarme"));
    (new QVBoxLayout(this))->addWidget(PCTethering);
}

QWidget* PageTethering::connectionTab() {
    QWidget* tab = page("TSTethVerbindung");
    auto* layout = new QVBoxLayout(tab);
    QGroupBox* network = group(tab, "GBTethVerbindung", QStringLiteral("Verbindung"));
    auto* form = new QFormLayout(network);
    CBTethering = check(network, "CBTethering", QStringLiteral("Aktiv"));
    EdiTethGruppe = edit(network, "EdiTethGruppe");
    EdiTethPasswort = passwordEdit(network, "EdiTethPasswort");
    CBTethDebug = check(network, "CBTethDebug", QStringLiteral("Debug"));
    form->addRow(CBTethering);
    form->addRow(QStringLiteral("Gruppe:"), EdiTethGruppe);
    form->addRow(QStringLiteral("Passwort:"), EdiTethPasswort);
    form->addRow(CBTethDebug);
    layout->addWidget(network);

    QGroupBox* identity = group(tab, "GBTethIdentitaet", QStringLiteral("Identifizierung"));
    auto* identityForm = new QFormLayout(identity);
    EdiTethName = edit(identity, "EdiTethName");
    EdiTethVorname = edit(identity, "EdiTethVorname");
    EdiTethNumber = edit(identity, "EdiTethNumber");
    identityForm->addRow(QStringLiteral("Name:"), EdiTethName);
    identityForm->addRow(QStringLiteral("Vorname:"), EdiTethVorname);
    identityForm->addRow(QStringLiteral("Nebenstelle:"), EdiTethNumber);
    identityForm->addRow(label(identity, QStringLiteral("Hinweis! Die Daten der Identifizierung "
                                                        "müssen in der Gruppe eindeutig sein! ")));
    layout->addWidget(identity);

    QGroupBox* alarms = group(tab, "GBTethAlarmierung", QStringLiteral("Alarmierung"));
    CBTethAlarmierung = check(alarms, "CBTethAlarmierung", QStringLiteral("Aktiv"));
    (new QVBoxLayout(alarms))->addWidget(CBTethAlarmierung);
    layout->addWidget(alarms);
    layout->addStretch();
    return tab;
}

QWidget* PageTethering::alarmTab() {
    TSTethAlarme = page("TSTethAlarme");
    auto* layout = new QVBoxLayout(TSTethAlarme);
    QGroupBox* key = group(TSTethAlarme, "GBAlarmkey", QStringLiteral("Alarmkey"));
    auto* keyLayout = new QVBoxLayout(key);
    keyLayout->addWidget(label(key, QStringLiteral("Wählen sie hier den gewünschten Alarmkey für "
                                                   "das auslösen des Alarms \"Hilfe\" aus.")));
    CBAlarmKey = combo(key, "CBAlarmKey", functionKeyNames() << QStringLiteral("KEIN"),
                       QStringLiteral("F11"));
    keyLayout->addWidget(CBAlarmKey);
    EdiAlarmKeyStore = edit(key, "EdiAlarmKeyStore", QStringLiteral("122"));
    EdiAlarmKeyStore->hide();
    layout->addWidget(key);
    layout->addStretch();
    return TSTethAlarme;
}

} // namespace qvn
