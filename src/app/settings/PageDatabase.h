#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace qvn {

class TRadioGroup;

// Settings page "Database": journal retention and the data folder.
class PageDatabase : public QWidget {
    Q_OBJECT
public:
    explicit PageDatabase(QWidget* parent = nullptr);

    QLineEdit* EdiBestandAnzahlTage;
    TRadioGroup* RGDirectoryDB;
    QLineEdit* EdiDirectoryDB;
    QPushButton* ButSelectFolder;
    QAction* ActOpenFolder;   // "Ordner im Explorer öffnen"
    QAction* ActOpenDatabase; // "Datenbank öffnen"
};

} // namespace qvn
