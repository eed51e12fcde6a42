#include "callwindow/contacts/ContactImportWizard.h"

#include "base/FileDialogFolder.h"
#include "base/Prompter.h"
#include "base/WaitCursor.h"
#include "widgets/Controls.h"
#include "widgets/DialogPlacement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qvn {

namespace {
constexpr int PreviewRows = 10;

// A wizard page that lets the wizard go on only when `ready` says so.
class CheckedPage : public QWizardPage {
public:
    // QWizard calls validatePage() on Next and Finish but not on Back, so going back doesn't run
    // the check. A page without one lets the wizard go on.
    std::function<bool()> ready;
    bool validatePage() override { return !ready || ready(); }
};
} // namespace

ContactImportWizard::ContactImportWizard(DbConnection& db, QWidget* parent)
    : QWizard(parent ? parent : dialogOwnerWindow())
    , m_db(db) {
    setObjectName(QStringLiteral("ContactImportWizard"));
    setWindowTitle(QStringLiteral("Kontakte importieren"));
    setWizardStyle(QWizard::ClassicStyle);
    setButtonText(QWizard::NextButton, QStringLiteral("&Weiter >"));
    setButtonText(QWizard::BackButton, QStringLiteral("< &Zurück"));
    // The import runs in the check of the last page, before the wizard closes, hence the caption
    // of the Finish button.
    setButtonText(QWizard::FinishButton, QStringLiteral("&Importieren"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Abbrechen"));
    addPage(buildFilePage());
    addPage(buildMappingPage());
    resize(720, 480);
}

QWizardPage* ContactImportWizard::buildFilePage() {
    auto* page = new CheckedPage;
    page->setTitle(QStringLiteral("Datei"));
    page->setSubTitle(QStringLiteral("Eine Textdatei mit Semikolon als Trennzeichen und den "
                                     "Feldnamen in der ersten Zeile."));
    auto* row = new QHBoxLayout(page);
    EdiDatei = controls::edit(page, "EdiDatei");
    QPushButton* browse = controls::button(page, "ButDatei", QStringLiteral("Durchsuchen ..."));
    row->addWidget(new QLabel(QStringLiteral("Datei:"), page));
    row->addWidget(EdiDatei, 1);
    row->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this] {
        if (const auto file = prompter().pickOpenFile(
                QStringLiteral("Datei für den Import"), filedialogfolder::start(),
                QStringLiteral("CSV-Dateien (*.csv *.txt)"))) {
            filedialogfolder::chosen(*file);
            EdiDatei->setText(*file);
        }
    });
    page->ready = [this] {
        return readFile();
    };
    return page;
}

QWizardPage* ContactImportWizard::buildMappingPage() {
    auto* page = new CheckedPage;
    page->setTitle(QStringLiteral("Zuordnung und Vorschau"));
    page->setSubTitle(QStringLiteral("Wählen Sie für jede Spalte das Feld der Kontakte; Spalten "
                                     "ohne Feld werden nicht importiert."));
    auto* layout = new QVBoxLayout(page);
    GridZuordnung = new QTableWidget(page);
    GridZuordnung->setObjectName(QStringLiteral("GridZuordnung"));
    GridZuordnung->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(GridZuordnung, 1);
    ProgressImport = new QProgressBar(page);
    ProgressImport->setObjectName(QStringLiteral("ProgressImport"));
    ProgressImport->setValue(0);
    layout->addWidget(ProgressImport);
    page->ready = [this] {
        // An import of 0 contacts counts as done and closes the wizard; just the -1 of an error
        // holds it open.
        return importNow() >= 0;
    };
    return page;
}

bool ContactImportWizard::readFile() {
    return guarded([this] {
        m_table = contactimport::readFile(EdiDatei->text().trimmed());
        fillMapping();
    });
}

// First row: a field choice per column; below, the first rows of the file.
void ContactImportWizard::fillMapping() {
    // Runs each time the first page is passed with a readable file, so fields chosen before going
    // back are replaced by the default mapping. The list must have an entry for every column of
    // the header, as it is read with at() below.
    const QStringList fields = contactimport::defaultMapping(m_table.header);
    // A file of 3 rows gives 4 grid rows, one of 5000 gives 11: the field choices and at most ten
    // rows of preview.
    const int previewRows = int(std::min<qsizetype>(m_table.rows.size(), PreviewRows));
    GridZuordnung->clear();
    GridZuordnung->setColumnCount(int(m_table.header.size()));
    GridZuordnung->setRowCount(previewRows + 1);
    GridZuordnung->setHorizontalHeaderLabels(m_table.header);
    QStringList rowLabels{QStringLiteral("Feld")};
    for (int r = 0; r < previewRows; ++r)
        rowLabels << QString::number(m_table.lines.at(r));
    GridZuordnung->setVerticalHeaderLabels(rowLabels);
    for (int c = 0; c < m_table.header.size(); ++c) {
        auto* choice = new QComboBox(GridZuordnung);
        choice->addItem(QStringLiteral("(nicht importieren)"), QString());
        for (const QString& f : contactimport::importableFields())
            choice->addItem(f, f);
        // findData() gives -1 for a field that isn't on offer; max() turns that into 0, the entry
        // for not importing the column.
        choice->setCurrentIndex(std::max(0, choice->findData(fields.at(c))));
        GridZuordnung->setCellWidget(0, c, choice);
        // value() gives an empty text where a row has fewer columns than the header.
        for (int r = 0; r < previewRows; ++r)
            GridZuordnung->setItem(r + 1, c, new QTableWidgetItem(m_table.rows.at(r).value(c)));
    }
}

// One entry per column, in column order; an empty string means that the column isn't imported.
QStringList ContactImportWizard::mapping() const {
    QStringList out;
    for (int c = 0; c < GridZuordnung->columnCount(); ++c) {
        const auto* choice = qobject_cast<QComboBox*>(GridZuordnung->cellWidget(0, c));
        out << (choice ? choice->currentData().toString() : QString());
    }
    return out;
}

int ContactImportWizard::importNow() {
    int imported = -1;
    guarded([this, &imported] {
        WaitCursor wait;
        const contactimport::Result result =
            contactimport::importRows(m_db, m_table, mapping(), [this](int done, int total) {
                ProgressImport->setMaximum(total);
                ProgressImport->setValue(done);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        imported = result.imported;
        QString text = QStringLiteral("%1 Kontakt(e) importiert.").arg(result.imported);
        if (result.skipped > 0)
            text += QStringLiteral("\n%1 Zeile(n) ohne Name oder ohne Rufnummer wurden "
                                   "übergangen.")
                        .arg(result.skipped);
        if (result.duplicates > 0)
            text += QStringLiteral("\n%1 Kontakt(e) waren schon vorhanden und wurden "
                                   "übergangen.")
                        .arg(result.duplicates);
        prompter().message(QStringLiteral("Information"), text);
    });
    m_imported = imported;
    return imported;
}

int ContactImportWizard::run(DbConnection& db, QWidget* parent) {
    ContactImportWizard wizard(db, parent);
    centreOnScreen(&wizard, wizard.parentWidget());
    // Cancelling without an import finds the initial 0. Cancelling after a failed one finds -1,
    // while a later successful attempt has overwritten it with its count.
    if (wizard.exec() != QDialog::Accepted)
        return wizard.m_imported < 0 ? -1 : 0;
    return wizard.m_imported;
}

} // namespace qvn
