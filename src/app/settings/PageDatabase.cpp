/*
 * Builds the database page from two groups, one for the number of days to keep and one for the
 * data folder. The path field only displays the folder; the "..." button and the two menu actions
 * are the ways to act on it. The constructor connects none of them and leaves that to the page's
 * user.
 */
#include "app/settings/PageDatabase.h"

#include "widgets/Controls.h"
#include "widgets/RadioGroup.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvn {

using namespace controls;

PageDatabase::PageDatabase(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("TSDatabase"));
    auto* layout = new QVBoxLayout(this);
    QGroupBox* stock = group(this, "GBDatenbestand", QStringLiteral("Datenbestand"));
    EdiBestandAnzahlTage = digitEdit(stock, "EdiBestandAnzahlTage", QStringLiteral("180"));
    (new QFormLayout(stock))->addRow(QStringLiteral("Anzahl Tage:"), EdiBestandAnzahlTage);
    layout->addWidget(stock);

    QGroupBox* folder = group(this, "GBVerzeichnis", QStringLiteral(" Verzeichnis"));
    auto* folderLayout = new QFormLayout(folder);
    RGDirectoryDB = new TRadioGroup(QStringLiteral("RGDirectoryDB"), QString(),
                                    {QStringLiteral("Relativ"), QStringLiteral("Absolut")}, folder);
    // The index follows the order of the texts above: 0 is "Relativ", 1 is "Absolut". Swapping the
    // texts would change the meaning of an index.
    RGDirectoryDB->setItemIndex(0);
    folderLayout->addRow(RGDirectoryDB);
    auto* pathRow = new QHBoxLayout;
    EdiDirectoryDB = edit(folder, "EdiDirectoryDB");
    EdiDirectoryDB->setReadOnly(true);
    // With this policy a right click lists the actions added to the field in place of the line
    // edit's standard menu, so an action appears there only after addAction().
    EdiDirectoryDB->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActOpenFolder = new QAction(QStringLiteral("Ordner im Explorer öffnen"), EdiDirectoryDB);
    ActOpenFolder->setObjectName(QStringLiteral("PUOpenFolder"));
    ActOpenDatabase = new QAction(QStringLiteral("Datenbank öffnen"), EdiDirectoryDB);
    ActOpenDatabase->setObjectName(QStringLiteral("PUOpenDatabase"));
    EdiDirectoryDB->addAction(ActOpenFolder);
    EdiDirectoryDB->addAction(ActOpenDatabase);
    ButSelectFolder = button(folder, "ButSelectFolder", QStringLiteral("..."));
    pathRow->addWidget(EdiDirectoryDB, 1);
    pathRow->addWidget(ButSelectFolder);
    folderLayout->addRow(QStringLiteral("Pfad"), pathRow);
    layout->addWidget(folder);
    layout->addStretch();
}

} // namespace qvn
