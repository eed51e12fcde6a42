#pragma once

#include "data/PhonebookConnectors.h"
#include "phonebooks/addressbook/AddressBookImport.h"
#include "phonebooks/addressbook/OutlookProfile.h"
#include "phonebooks/addressbook/THkOutlookAdapter.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSqlQueryModel;
class QTabWidget;
class QTableView;

namespace qvn {

// "Outlook-Verbindung prüfen": runs each step of an address-book import by hand on the
// settings form's current profile and logs it in `OutlookMemoResult`: reading the address book
// into KontakteM, the table's own steps and the two merge modes; page "View" shows KontakteM.
// Closing it deletes KontakteM.
class TDFOutlookChk : public QDialog {
    Q_OBJECT
public:
    // `journal` is the connection of the contacts with the memory database attached;
    // `current` gives the form's current profile with its pending edits.
    TDFOutlookChk(DbConnection& journal, std::function<OutlookProfile()> current,
                  QWidget* parent = nullptr);

    // The check window on the screen, if any.
    static TDFOutlookChk* shown();
    // The import of every profile while this window is shown: the current profile is read and
    // merged in the import mode the form shows, logged here. `done` gets its failure, if any;
    // a request while one runs waits for its end.
    void importCurrentProfile(PhonebookConnectors::ImportDone done,
                              PhonebookConnectors::ImportProgress progress);

    THkOutlookAdapter& adapter() { return m_adapter; }
    const CheckLog& log() const { return m_log; }

    QPlainTextEdit* OutlookMemoResult;
    QTabWidget* PCResult;
    QTableView* GridKontakteM;
    QProgressBar* ProgressBar;
    QLabel* LabDauer;
    QCheckBox* CBStopOnError;
    QPushButton* ButConnect;
    QPushButton* ButDisconnect;
    QPushButton* ButCreateTable;
    QPushButton* ButOpenTable;
    QPushButton* ButCloseTable;
    QPushButton* ButUpdMod0;
    QPushButton* ButUpdMod1;
    QPushButton* ButSchliessen;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void connectProfile();
    void onConnected(int result);
    // The end of a connection: `failure` empty when the address book was read.
    void connectionEnded(const QString& failure);
    void update(int mode);
    void openTable();
    void closeTable();
    void showProgress(int percent);
    void onError(const QString& text);

    DbConnection& m_journal;
    std::function<OutlookProfile()> m_current;
    CheckLog m_log;
    THkOutlookAdapter m_adapter;
    AddressBookImport m_import;
    QSqlQueryModel* m_view;
    QElapsedTimer m_started;
    int m_highest = 0;
    OutlookProfile m_connecting;
    // the callers of the import of every profile that runs here
    QList<PhonebookConnectors::ImportDone> m_importDone;
    QList<PhonebookConnectors::ImportProgress> m_importProgress;
};

} // namespace qvn
