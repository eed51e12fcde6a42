#pragma once

#include "data/ContactCsvImport.h"

#include <QWizard>

class QLineEdit;
class QProgressBar;
class QTableWidget;

namespace qvn {

class DbConnection;

// The import of contacts from a semicolon-separated text file: the file, then the columns
// mapped to fields with a preview, then the import with its progress. A failing line stops
// the import with a message naming it; nothing of the file is imported then.
class ContactImportWizard : public QWizard {
    Q_OBJECT
public:
    ContactImportWizard(DbConnection& db, QWidget* parent = nullptr);

    // Shows the wizard modally; returns the number of contacts imported, 0 when cancelled,
    // -1 after an error (shown).
    static int run(DbConnection& db, QWidget* parent = nullptr);

    QLineEdit* EdiDatei;
    QTableWidget* GridZuordnung;
    QProgressBar* ProgressImport;

    // Reads the chosen file and fills the mapping and preview; false after an error (shown).
    bool readFile();
    // Imports with the mapping chosen; the number imported, -1 after an error (shown).
    int importNow();
    QStringList mapping() const;

private:
    QWizardPage* buildFilePage();
    QWizardPage* buildMappingPage();
    void fillMapping();

    DbConnection& m_db;
    contactimport::CsvTable m_table;
    int m_imported = 0;
};

} // namespace qvn
