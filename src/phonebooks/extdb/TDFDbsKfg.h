#pragma once

#include "phonebooks/extdb/DbsPhonebook.h"
#include "phonebooks/extdb/TDFDbsChk.h"
#include "phonebooks/forms/ConnectionForm.h"

#include <QPointer>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace qvn {

class MappingEditor;
class TRadioGroup;

// "DBS Properties": edits the external database connections (QVNDbs): local mode (a folder
// of database files) or remote mode (a database server), the search statement and the mapping
// of result columns to phonebook fields; "Prüfen" opens the check window.
class TDFDbsKfg : public ConnectionForm {
    Q_OBJECT
public:
    TDFDbsKfg(DbConnection& programData, DbConnection& memory, ConnectionSecrets* secrets,
              DbsLogInAsker askLogIn = {}, QWidget* parent = nullptr);
    ~TDFDbsKfg() override;

    // The current connection with the form's pending values.
    DbsSettings currentSettings() const;
    TDFDbsChk* checkWindow() const { return m_check; }

    QComboBox* DBCBTyp;
    TRadioGroup* DBRGAnbindung;
    QTabWidget* PCAnbindung;
    QWidget* TSLocal;
    QWidget* TSRemote;
    QLineEdit* DBEdiDirectoryDBIsam;
    QToolButton* SBDirectoryDBIsam;
    QListWidget* FileListBoxDBIsam;
    QLineEdit* DBEdiPrivatDirDBIsam;
    QToolButton* SBPrivatDirDBIsam;
    QLineEdit* EdiHost;
    QLineEdit* EdiLocalHost;
    QLineEdit* EdiPort;
    QLineEdit* EdiTimeout;
    QLineEdit* EdiUsername;
    QLineEdit* EdiPasswort;
    QPlainTextEdit* DBMemoSql;
    MappingEditor* Mapping;

protected:
    bool mayNavigate() override;
    void closeCheckWindow() override;
    void openCheckWindow() override;

private:
    QWidget* generalPage();
    QWidget* localPage();
    QWidget* remotePage();
    QWidget* sqlPage();
    // Only the sub-page of the chosen mode is visible, and it is the active one.
    void showModePage();
    void listDatabaseFiles();
    void pickFolder(QLineEdit* edit, const QString& field, const QString& caption);

    DbConnection& m_memory;
    DbsLogInAsker m_askLogIn;
    QPointer<TDFDbsChk> m_check;
};

} // namespace qvn
