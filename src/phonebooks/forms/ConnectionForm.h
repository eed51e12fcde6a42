#pragma once

#include <QDialog>
#include <QSqlRecord>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qvn {

class ConnectionRows;
class ConnectionSecrets;
class DbConnection;

// What the settings forms of the three phonebook kinds share: the record navigator on the
// connection table, "Connection Name:", the page control and "Prüfen", "OK", "Abbrechen".
// "OK" saves a pending edit and closes, "Abbrechen" drops it and closes; closing first drops a
// new row never saved and closes the check window.
class ConnectionForm : public QDialog {
    Q_OBJECT
public:
    ConnectionForm(DbConnection& programData, const QString& table, ConnectionSecrets* secrets,
                   const QString& caption, QWidget* parent = nullptr);

    ConnectionRows& rows() { return *m_rows; }
    // Asked before "-" deletes the current row; false keeps it. Default: "Datensatz löschen?".
    std::function<bool(const QSqlRecord& row)> confirmRemove;
    // Runs after "-" deleted a row.
    std::function<void()> afterRemove;
    // Opens the connection table; "Datei <table>.dat konnte nicht geöffnet werden!" otherwise.
    bool openTable();
    // The table was read and the connection it was read on is still the open one.
    bool isTableOpen() const;

    QLineEdit* DBEdiConnection;
    QTabWidget* PC;
    QPushButton* ButPruefen;
    QPushButton* ButOK;
    QPushButton* ButAbbrechen;

protected:
    // Asked before every navigator action; false cancels it (a check window still connected).
    virtual bool mayNavigate() { return true; }
    virtual void closeCheckWindow() {}
    virtual void openCheckWindow() = 0;
    void closeEvent(QCloseEvent* event) override;
    // Places a check window to the right of this form, same top.
    void placeBeside(QWidget* window) const;
    // Adds a control to the toolbar after "Connection Name:", with its label when one is given.
    void addToToolbar(QWidget* control, const QString& label = QString());

private:
    void navigate(const std::function<void()>& action);

    ConnectionRows* m_rows;
    QHBoxLayout* m_toolbar;
    bool m_tableRead = false;
};

} // namespace qvn
