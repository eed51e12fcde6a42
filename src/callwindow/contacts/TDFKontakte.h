#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QVariantMap>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeView;

namespace qvn {

class CallListReader;
class ContactStore;
class GroupedRowsModel;
class TDMDbIsam;

// The contacts dialog: the local phonebook grouped by origin, one contact edited with photo,
// the list filtered while typing, the refresh of the address-book contacts and the
// recomputation of the number keys. It exists only while it is shown; the opener shows it
// modally and then refreshes the journal names.
class TDFKontakte : public QDialog {
    Q_OBJECT
public:
    // How the dialog was opened.
    enum Mode { Plain = 0, NewForNumber = 1, AddNumber = 2 };

    explicit TDFKontakte(TDMDbIsam& dm, QWidget* parent = nullptr);
    ~TDFKontakte() override;

    // The openers; each shows the dialog modally. False when it was not shown (no database,
    // the choice for a journal number was cancelled).
    static bool showPlain(TDMDbIsam& dm, QWidget* parent = nullptr);
    // For a journal row: its number and contact key (0: none).
    static bool showForJournalRow(TDMDbIsam& dm, const QString& number, int kid,
                                  QWidget* parent = nullptr);
    // A new contact with these values (Name, Vorname, Arbeit, Mobil, Privat, Anrede, Titel).
    static bool showAsNew(TDMDbIsam& dm, const QVariantMap& values, QWidget* parent = nullptr);
    // Shows the dialog without holding up its opener and refreshes the address-book contacts
    // in it; the dialog deletes itself when closed. nullptr when it was not shown.
    static TDFKontakte* showRefreshing(TDMDbIsam& dm, QWidget* parent = nullptr);
    // True while a contacts dialog is on the screen.
    static bool isShown();
    // Recomputes every contact's number keys without showing a window (start-up).
    static void translateNumbersUnseen(TDMDbIsam& dm);

    // Prepares the dialog for a journal row; false when it is not to be shown.
    bool openForJournalRow(const QString& number, int kid);
    void insertContact(const QVariantMap& values);
    int mode() const { return m_mode; }
    // The contact in the editor and whether it has changes not yet saved.
    const QSqlRecord& currentContact() const { return m_current; }
    bool isEditing() const;
    GroupedRowsModel* listModel() const { return m_list; }

    // Navigator: save (with the name check) and discard.
    bool postFromNavigator();
    void cancelEdit();

    QTreeView* cxGridKontakteDBTableView1;
    QLineEdit* EdiSuchen;
    QToolButton* TBClearSearch;
    QAction* LoadImage;
    QAction* ClearImage;
    QAction* StrechImage;
    QAction* ActShowInOutlook;
    QProgressBar* ProgressBar;
    QToolButton* TBKontakteRefresh;
    QToolButton* TBShowInOutlook;
    QGroupBox* GBDaten;
    QComboBox* DBCBAnrede;
    QComboBox* DBCBTitel;
    QLineEdit* DBEdiName;
    QLineEdit* DBEdiVorname;
    QLineEdit* DBEdiFirma;
    QLineEdit* DBEdiArbeit;
    QLineEdit* DBEdiMobil;
    QLineEdit* DBEdiPrivat;
    QLabel* DBImageKontakt;
    QLabel* ImageInfo;
    QLabel* LabHinweisText;
    QPushButton* BtnClose;
    QPushButton* BtnImport;
    QPushButton* ButTranslateNbrs;

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolBar();
    QWidget* buildList();
    QWidget* buildEditor();
    void connectEditor();
    // Reads the list again with the search text as filter; while typing on the reader's
    // thread, so the next keystroke never waits for the list.
    void applySearch(bool whileTyping);
    // The list was read anew: open its groups.
    void listShown();
    // Keys typed in the list: moves to the first contact, from the current group on, whose
    // name begins with what was typed in a row (in any letter case).
    void incrementalSearch(const QString& typed);
    void selectionChanged();
    void dropContactNotListed();
    QList<std::pair<QLineEdit*, QString>> fieldEdits() const;
    void showContact(const QSqlRecord& contact);
    void fillEditor(const QSqlRecord& contact);
    void fieldEdited(const QString& field, const QVariant& value);
    // Saves a pending change (the save rule may drop it), then shows the contact `showAfter`
    // (0: the one saved).
    bool post(int showAfter = 0);
    bool locate(int id);
    void showPhoto();
    void updateOutlookEntries();

    void loadImage();
    void clearImage();
    void toggleStretch(bool on);
    void refreshFromOutlook();
    void showInOutlook();
    void translateNumbers();
    void importCsv();
    void deleteSelected();

    TDMDbIsam& m_dm;
    ContactStore* m_store;
    CallListReader* m_reader;
    GroupedRowsModel* m_list;
    QSqlRecord m_current;
    QSqlRecord m_loaded;
    int m_mode = Plain;
    QString m_typed;            // the incremental search's text
    QElapsedTimer m_typedSince; // since its last key
    bool m_showing = false;     // the editor is being filled: its signals are no edits
};

} // namespace qvn
