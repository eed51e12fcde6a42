/*
 * Builds the signal light page: a switch and three profile boxes, for an incoming call, a running
 * call and a call being set up. The constructor sets the public pointers and connects nothing, so
 * the switch and the "..." button act through whoever connects to them.
 */
#include "app/settings/PageBusylight.h"

#include "app/settings/ProfileComboBox.h"
#include "widgets/Controls.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

namespace {
// Profile names are chosen from the light's profiles or typed.
ProfileComboBox* profileCombo(QWidget* parent, const char* name) {
    auto* c = new ProfileComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // Editable, so a name that is missing from the list can still be entered, even while the list
    // is empty.
    c->setEditable(true);
    return c;
}
} // namespace

PageBusylight::PageBusylight(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSBusylight"));
    auto* layout = new QVBoxLayout(this);
    QGroupBox* signalling =
        group(this, "GBSignalisierung", QStringLiteral(" Signalisierung Telefonie "));
    auto* form = new QFormLayout(signalling);
    CBBusylight = check(signalling, "CBBusylight", QStringLiteral("Busylight"));
    CBBusylight->setToolTip(QStringLiteral("Busylight aktivieren / deaktivieren"));
    CBBLProfilCall = profileCombo(signalling, "CBBLProfilCall");
    CBBLProfilConnect = profileCombo(signalling, "CBBLProfilConnect");
    CBBLProfilBegin = profileCombo(signalling, "CBBLProfilBegin");
    ButBusylightAnruf = button(signalling, "ButBusylightAnruf", QStringLiteral("..."));
    ButBusylightAnruf->setToolTip(QStringLiteral("Profil auf dem Busylight zeigen"));
    // The width is that of the dots in the button's own font plus 24 pixels: dots 12 pixels wide
    // give a button of 36.
    ButBusylightAnruf->setFixedWidth(ButBusylightAnruf->fontMetrics().horizontalAdvance("...") +
                                     24);
    auto* callRow = new QHBoxLayout;
    // Stretch 1 hands the spare width of the row to the box, and the button keeps its fixed width
    // beside it.
    callRow->addWidget(CBBLProfilCall, 1);
    callRow->addWidget(ButBusylightAnruf);
    form->addRow(CBBusylight);
    form->addRow(QStringLiteral("bei eingehendem Anruf:"), callRow);
    form->addRow(QStringLiteral("im Gespräch:"), CBBLProfilConnect);
    form->addRow(QStringLiteral("bei Verbindungsaufbau:"), CBBLProfilBegin);
    layout->addWidget(signalling);
    layout->addStretch();
}

} // namespace qvn
