/*
 * Builds the info page: version and database labels on top, then the update button with its
 * address field, then the button for the network adapters. The labels start empty and are filled
 * from outside through the public pointers, and the buttons are connected there too.
 */
#include "app/settings/PageInfo.h"

#include "widgets/Controls.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

PageInfo::PageInfo(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSInfo"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Creates an empty label on the page with the given object name; fromLatin1() means the names
    // must stay plain Latin-1 text.
    const auto named = [this](const char* name) {
        QLabel* l = label(this, QString());
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    LabCompany = named("LabCompany");
    LabDescription = named("LabDescription");
    LabVersion = named("LabVersion");
    LabCopyright = named("LabCopyright");
    LabDatabase = named("LabDatabase");
    form->addRow(LabCompany);
    form->addRow(LabDescription);
    form->addRow(QStringLiteral("Version:"), LabVersion);
    form->addRow(LabCopyright);
    form->addRow(QStringLiteral("Datenbank:"), LabDatabase);
    layout->addLayout(form);
    ButUpdate = button(this, "ButUpdate", QStringLiteral("Update?"));
    EdiUpdateUrl = edit(this, "EdiUpdateUrl");
    // A placeholder shows only while the field is empty and is not part of text(), so an empty
    // field still reads as empty.
    EdiUpdateUrl->setPlaceholderText(
        QStringLiteral("leer: Updates kommen über die Paketverwaltung des Systems"));
    // Without the left alignment the vertical layout would stretch the button over the whole width
    // of the page.
    layout->addWidget(ButUpdate, 0, Qt::AlignLeft);
    auto* update = new QFormLayout;
    update->addRow(QStringLiteral("Versionsbeschreibung (URL):"), EdiUpdateUrl);
    layout->addLayout(update);
    layout->addSpacing(12);
    layout->addWidget(label(this, QStringLiteral("Vorhandene Netzwerkadapter / - eigenschaften:")));
    ButIpInfo = button(this, "ButIpInfo", QStringLiteral("Anzeigen"));
    layout->addWidget(ButIpInfo, 0, Qt::AlignLeft);
    layout->addStretch();
}

} // namespace qvn
