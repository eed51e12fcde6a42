#pragma once

#include "phonebooks/PhonebookHits.h"
#include "phonebooks/extdb/DbsPhonebook.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace qvn {

class DbsCheckThread;

// "DBS Prüfen": connects, searches and disconnects the settings form's current database
// connection by hand; page "Result" logs every step in `DbsMemoResult`, page "View" shows the
// rows of the last search. The exchanges run on a worker thread; the window keeps answering
// meanwhile and the buttons wait for the step to end.
class TDFDbsChk : public QDialog {
    Q_OBJECT
public:
    // `current` gives the form's current connection with its pending edits.
    TDFDbsChk(DbConnection& memory, std::function<DbsSettings()> current,
              DbsLogInAsker askLogIn = {}, QWidget* parent = nullptr);
    ~TDFDbsChk() override;

    // Whether the window's connection is open, and closing it (on the worker).
    bool isConnected() const;
    void disconnectNow();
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
    void failedToConnect(const DbsSettings& settings);
    void showRows(const QList<QSqlRecord>& rows);
    // Runs `step` on the worker with the buttons off; false when the window went meanwhile.
    bool offGuiThread(const std::function<void(DbsPhonebook&)>& step);

    std::function<DbsSettings()> m_current;
    PhonebookHits m_hits;
    std::unique_ptr<DbsCheckThread> m_dbs;
};

} // namespace qvn
