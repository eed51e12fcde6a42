#pragma once

#include "callwindow/calllist/CallListFilter.h"
#include "callwindow/calllist/CallListRow.h"

#include <QWidget>

class QAction;
class QMenu;
class QTimer;
class QToolButton;

namespace qvn {

class CallListModel;
class CallListReader;
class CallListView;
struct CallListFirstScreen;
class DbConnection;
class TDMDbIsam;

// The call list page of the call window: the journal grid with its toolbar (direction filter,
// note preview, group buttons) and context menu. Commands that need the call window are
// signals; the focused row's values are read with focusedRow().
class CallListPage : public QWidget {
    Q_OBJECT
public:
    explicit CallListPage(TDMDbIsam& dm, QWidget* parent = nullptr);

    // The dial field's text as filter (empty: filter off). The direction menu keeps its check.
    // The journal is read on a thread of its own: the list follows when it has its first
    // screen, a newer text replaces one still being read.
    void setTypingFilter(const QString& text);
    // A typed text is still being read.
    bool searching() const { return searchPending; }
    // Rows or counts of the list are still being read or shown.
    bool reading() const;
    void expandFirstGroup();
    void expandAll();
    void collapseAll();
    CallListRow focusedRow() const;
    // After a contact dialog: names of all journal rows from the contacts, back to the
    // focused row. Skipped while the journal is not open.
    void refreshContactNames();
    // Reads the journal again now, keeping the open groups and the focused row.
    void refresh();

    CallListView* view() const { return grid; }
    CallListModel* model() const { return calls; }

Q_SIGNALS:
    void dialRequested(const QString& number);
    void editBeforeCallRequested(const QString& number);
    void mailRequested();
    void noteRequested();
    void contactRequested(const QString& rufnummer, int kid);
    void speedDialRequested(const QString& number, const QString& name);
    void focusedRowChanged();

private:
    struct ViewState;
    QWidget* buildToolBar();
    void buildFilterMenu(QToolButton* button);
    void buildContextMenu();
    QAction* addCommand(QMenu* menu, const char* objectName, const QString& caption,
                        void (CallListPage::*handler)());
    DbConnection* journal() const;
    void applyFilter(const CallListFilter& filter);
    void readFirstScreen(const CallListFilter& filter);
    void showFirstScreen(const CallListFirstScreen& screen);
    void showSearchFailure(const CallListFilter& filter, const QString& message);
    ViewState captureState() const;
    void restoreState(const ViewState& state);
    void showReadFailure(const QString& message);

    void gridDoubleClicked(const QModelIndex& index);
    void gridContextMenu(const QPoint& pos);
    void updateNoteCaption();
    void dial();
    void editBeforeCall();
    void mail();
    void copyNumber();
    void editContact();
    void putOnSpeedDial();
    void note();

    TDMDbIsam& dm;
    CallListModel* calls;
    CallListView* grid;
    CallListReader* reader;
    QToolButton* filterButton = nullptr;
    QMenu* filterMenu = nullptr;
    QMenu* popup = nullptr;
    QAction* noteAction = nullptr;
    QTimer* refreshTimer;
    // The open groups at the last reading, including those a filter hid.
    QStringList openGroupsShownLast;
    bool failureShown = false;
    bool searchPending = false;
    bool firstGroupWanted = false; // asked for while the list showed no group
    CallListFilter searched;       // the typed text being read
};

} // namespace qvn
