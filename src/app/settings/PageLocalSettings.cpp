/*
 * Builds the page with the dialing rules: eight fields in one group, for the country and area
 * codes, the prefixes, the base number, the own extension and the outside line. The constructor
 * creates and arranges the fields and does no checking or conversion; values go in and out as text
 * through the public pointers.
 */
#include "app/settings/PageLocalSettings.h"

#include "widgets/Controls.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

PageLocalSettings::PageLocalSettings(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSLocalSettings"));
    auto* layout = new QVBoxLayout(this);
    QGroupBox* rules = group(this, "GBWahlbewertung", QStringLiteral(" Wahlbewertung "));
    auto* form = new QFormLayout(rules);
    // The codes and prefixes are handled as text, since leading zeros count: "0" and "00" are
    // different prefixes but the same number.
    EdiCountryCode = edit(rules, "EdiCountryCode", QStringLiteral("49"));
    EdiPrefixNational = edit(rules, "EdiPrefixNational", QStringLiteral("0"));
    EdiAreaCode = edit(rules, "EdiAreaCode", QStringLiteral("2234"));
    EdiPrefixInternational = edit(rules, "EdiPrefixInternational", QStringLiteral("00"));
    EdiBaseNumber = edit(rules, "EdiBaseNumber");
    EdiNst = edit(rules, "EdiNst", QStringLiteral("109"));
    EdiAmtskennziffer = edit(rules, "EdiAmtskennziffer", QStringLiteral("0"));
    // By its row label this is the length from which the outside line digit is put in front: with
    // 5, a five-digit number gets it and an extension such as 109 does not.
    EdiAnzahlZiffern = digitEdit(rules, "EdiAnzahlZiffern", QStringLiteral("5"));
    form->addRow(QStringLiteral("Ländercode: "), EdiCountryCode);
    form->addRow(QStringLiteral("Prefix National: "), EdiPrefixNational);
    form->addRow(QStringLiteral("Ortskennziffer: "), EdiAreaCode);
    form->addRow(QStringLiteral("Prefix International: "), EdiPrefixInternational);
    form->addRow(QStringLiteral("Stammnummer: "), EdiBaseNumber);
    form->addRow(QStringLiteral("Meine Nebenstelle: "), EdiNst);
    form->addRow(QStringLiteral("Amtskennziffer: "), EdiAmtskennziffer);
    form->addRow(QStringLiteral("voranstellen ab Anzahl Ziffern: "), EdiAnzahlZiffern);
    layout->addWidget(rules);
    layout->addStretch();
}

} // namespace qvn
