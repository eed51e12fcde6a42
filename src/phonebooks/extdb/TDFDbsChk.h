#pragma once

#include "phonebooks/PhonebookHits.h"
#include "phonebooks/extdb/DbsPhonebook.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace qvn {

// "DBS Prüfen": connects, searches and disconnects the settings form's current database
// connection by hand; page "Result" logs every step in `DbsMemoResult`, page "View" shows the
// rows of the last search.
class TDFDbsChk : public QDialog {
    Q_OBJECT
public:
    // `current` gives the form's current connection with its pending edits.
    TDFDbsChk(DbConnection& memory, std::function<DbsSettings()> current,
              DbsLogInAsker askLogIn = {}, QWidget* parent = nullptr);

    DbsPhonebook& phonebook() { return m_dbs; }
    // The check window while it is shown, else nullptr: the phonebook search then searches
    // only its connection and logs there.
    static TDFDbsChk* shown();
    // The settings form's current connection, and a log into this window from any thread.
    DbsSettings currentSettings() const { return m_current(); }
    CheckLog log() const;

    QTabWidget* PCResult;
    QPlainTextEdit* DbsMemoResult;
    QTableWidget* GridView;
    QPushButton* ButConnect;
    QPushButton* ButDisconnect;
    QPushButton* ButSuchen;
    QPushButton* ButSchliessen;

private:
    void connectNow();
    void search();
    void showRows();

    std::function<DbsSettings()> m_current;
    PhonebookHits m_hits;
    DbsPhonebook m_dbs;
};

} // namespace qvn
