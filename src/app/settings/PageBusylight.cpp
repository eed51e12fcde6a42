#include "app/settings/PageBusylight.h"

#include "widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

namespace {
// Profile names are chosen from the light's profiles or typed.
QComboBox* profileCombo(QWidget* parent, const char* name) {
    QComboBox* c = combo(parent, name, {});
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
    CBBLProfilCall = profileCombo(signalling, "CBBLProfilCall");
    CBBLProfilConnect = profileCombo(signalling, "CBBLProfilConnect");
    CBBLProfilBegin = profileCombo(signalling, "CBBLProfilBegin");
    form->addRow(CBBusylight);
    form->addRow(QStringLiteral("bei eingehendem Anruf:"), CBBLProfilCall);
    form->addRow(QStringLiteral("im Gespräch:"), CBBLProfilConnect);
    form->addRow(QStringLiteral("bei Verbindungsaufbau:"), CBBLProfilBegin);
    layout->addWidget(signalling);
    layout->addStretch();
}

} // namespace qvn
