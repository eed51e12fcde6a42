/*
 * Builds the call list's page: a tool bar and context menu around a tree view, with a model that
 * reads the journal in the background through a shared reader. A typed text goes to the reader as
 * a first-screen job and reaches the model only when its result arrives, while menu filters and
 * refreshes act on the model at once. Changing what the list shows resets the model, so
 * captureState() runs before the change and restoreState() after it. Starting a new round on the
 * reader discards reads whose results are no longer wanted. Commands act on the focused row and
 * mostly leave as signals for others to carry out.
 */
#include "callwindow/calllist/CallListPage.h"

#include "base/Error.h"
#include "base/Prompter.h"
#include "callwindow/calllist/CallListColumns.h"
#include "callwindow/calllist/CallListDelegate.h"
#include "callwindow/calllist/CallListIcons.h"
#include "callwindow/calllist/CallListModel.h"
#include "callwindow/calllist/CallListReader.h"
#include "callwindow/calllist/CallListRows.h"
#include "callwindow/calllist/CallListView.h"
#include "callwindow/calllist/StoredDateTime.h"
#include "data/TDMDbIsam.h"

#include <QActionGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

namespace col = calllistcolumns;
namespace icons = calllisticons;

namespace {

// Each hint names what the next click will do, so the text for shown notes offers to hide them.
const QString NotesShownHint = QStringLiteral("Gesprächsnotizen ausblenden");
const QString NotesHiddenHint = QStringLiteral("Gesprächsnotizen einblenden");

// The button is created without a parent; the tool bar it is added to takes ownership.
QToolButton* toolButton(const char* objectName, const QString& text, const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(objectName));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

} // namespace

// Holds group labels and a row key instead of model indexes, because indexes do not survive the
// reset between captureState() and restoreState().
struct CallListPage::ViewState {
    QStringList openGroups;
    RowKey focused;
};

// The order matters here. The reader is handed over before setDatabase() starts the first reading,
// and selectionModel() is asked for only after showCalls(), since a view gets a new selection
// model along with its model.
CallListPage::CallListPage(TDMDbIsam& dm, QWidget* parent)
    : QWidget(parent)
    , dm(dm)
    , calls(new CallListModel(this))
    , grid(new CallListView(this))
    , reader(new CallListReader(this))
    , refreshTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("CallListPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());
    layout->addWidget(grid);
    calls->setReader(reader);
    grid->showCalls(calls);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    buildContextMenu();

    // a run of journal writes is read once, when the program next handles its events
    refreshTimer->setSingleShot(true);
    refreshTimer->setInterval(0);
    connect(refreshTimer, &QTimer::timeout, this, &CallListPage::refresh);
    // Starting a timer that is already running restarts it, so ten writes in a row still end in
    // one refresh().
    connect(&dm, &TDMDbIsam::journalChanged, refreshTimer, qOverload<>(&QTimer::start));
    // queued: the data module opens its views right after announcing the prepared tables
    connect(&dm, &TDMDbIsam::preparationFinished, this, &CallListPage::refresh,
            Qt::QueuedConnection);
    // Queued, so the message appears after the model call that failed has returned. By then
    // restoreState() has also cleared failureShown, so several failures within one refresh give a
    // single message.
    connect(calls, &CallListModel::readFailed, this, &CallListPage::showReadFailure,
            Qt::QueuedConnection);
    connect(grid, &QAbstractItemView::doubleClicked, this, &CallListPage::gridDoubleClicked);
    connect(grid, &QWidget::customContextMenuRequested, this, &CallListPage::gridContextMenu);
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CallListPage::focusedRowChanged);
    // The clicked row is made current first, because editContact() takes its data from the current
    // row.
    connect(grid->delegate(), &CallListDelegate::ellipsisClicked, this,
            [this](const QModelIndex& index) {
                grid->setCurrentIndex(index);
                editContact();
            });
    calls->setDatabase(journal());
}

QWidget* CallListPage::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBarAnrufliste"));
    bar->setIconSize(QSize(20, 20));

    filterButton = toolButton("TBALFilter", QString(), QStringLiteral("Anrufliste filtern ..."));
    buildFilterMenu(filterButton);
    bar->addWidget(filterButton);

    QToolButton* notes = toolButton("TBALNotizen", QString(), NotesHiddenHint);
    notes->setCheckable(true);
    notes->setIcon(icons::notesButtonIcon(icons::NotesShowImage));
    // Reacts to toggled and not to clicked, so the preview, hint and icon also follow a change of
    // the button's state made in code.
    connect(notes, &QToolButton::toggled, this, [this, notes](bool down) {
        grid->setPreview(down);
        notes->setToolTip(down ? NotesShownHint : NotesHiddenHint);
        notes->setIcon(
            icons::notesButtonIcon(down ? icons::NotesHideImage : icons::NotesShowImage));
    });
    bar->addWidget(notes);
    bar->addSeparator();

    const struct {
        const char* name;
        QString caption;
        void (CallListPage::*handler)();
    } groupButtons[] = {
        {"TBALErsteGruppe", QStringLiteral("Erste Gruppe öffnen ..."),
         &CallListPage::expandFirstGroup},
        {"TBALGruppenOeffnen", QStringLiteral("Gruppen öffnen ..."), &CallListPage::expandAll},
        {"TBALGruppenSchliessen", QStringLiteral("Gruppen schliessen  ..."),
         &CallListPage::collapseAll},
    };
    // Caption and hint are the same text; text only overrides the style set in toolButton(), as
    // these buttons have no icon.
    for (const auto& g : groupButtons) {
        QToolButton* b = toolButton(g.name, g.caption, g.caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, g.handler);
        bar->addWidget(b);
    }
    return bar;
}

// The entry "alle" has to stay first in the table: the first action is checked at the start and is
// the one triggered by a click on the button itself.
void CallListPage::buildFilterMenu(QToolButton* button) {
    filterMenu = new QMenu(this);
    filterMenu->setObjectName(QStringLiteral("PopupFilterAnrufliste"));
    auto* choice = new QActionGroup(filterMenu);
    using Kind = CallListFilter::Kind;
    const struct {
        const char* name;
        QString caption;
        Kind kind;
    } entries[] = {
        {"PUALAlle", QStringLiteral("&alle Verbindungen"), Kind::Off},
        {"PUALGehend", QStringLiteral("nur ab&gehend"), Kind::Outgoing},
        {"PUALKommend", QStringLiteral("nur an&kommende"), Kind::Incoming},
        {"PUALUnbeantwortet", QStringLiteral("nur &unbeantwortete"), Kind::Unanswered},
    };
    for (const auto& e : entries) {
        QAction* a = filterMenu->addAction(e.caption);
        a->setObjectName(QLatin1String(e.name));
        a->setCheckable(true);
        a->setActionGroup(choice);
        const icons::FilterImage image =
            e.kind == Kind::Off ? icons::FilterOffImage : icons::FilterOnImage;
        // The signal triggered also comes for an entry that is already checked, so choosing it
        // again replaces a typed text with that filter. The kind and image are captured by value
        // because the table is gone when the handler runs.
        connect(a, &QAction::triggered, this, [this, kind = e.kind, image] {
            filterButton->setIcon(icons::filterButtonIcon(image));
            applyFilter(CallListFilter::direction(kind));
        });
    }
    QAction* all = filterMenu->actions().constFirst();
    all->setChecked(true);
    button->setIcon(icons::filterButtonIcon(icons::FilterOffImage));
    button->setMenu(filterMenu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    // the button itself chooses "alle"
    connect(button, &QToolButton::clicked, all, &QAction::trigger);
}

// The menu owns the action; the pointer is returned for callers that set more on it, such as a
// tool tip or the changing note caption.
QAction* CallListPage::addCommand(QMenu* menu, const char* objectName, const QString& caption,
                                  void (CallListPage::*handler)()) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(objectName));
    connect(a, &QAction::triggered, this, handler);
    return a;
}

void CallListPage::buildContextMenu() {
    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupAnrufliste"));
    addCommand(popup, "PUAnrufen", QStringLiteral("&anrufen"), &CallListPage::dial);
    addCommand(popup, "PUEditieren", QStringLiteral("&editieren vor Anruf"),
               &CallListPage::editBeforeCall);
    addCommand(popup, "PUMail", QStringLiteral("per E-Mail &senden"), &CallListPage::mail)
        ->setToolTip(QStringLiteral("Eintrag mit Rückrufbitte per E-Mail versenden"));
    addCommand(popup, "PUKopieren", QStringLiteral("&kopieren"), &CallListPage::copyNumber);
    addCommand(popup, "PUKontakt", QStringLiteral("in <Kontakte> &bearbeiten"),
               &CallListPage::editContact);
    addCommand(popup, "PUZieltaste", QStringLiteral("auf Zieltaste &legen"),
               &CallListPage::putOnSpeedDial);
    // Kept in a member because updateNoteCaption() sets its caption anew each time the menu is
    // about to show.
    noteAction = addCommand(popup, "PUNotiz", QStringLiteral("eine Gesprächs&notiz hinterlegen"),
                            &CallListPage::note);
    connect(popup, &QMenu::aboutToShow, this, &CallListPage::updateNoteCaption);
}

// Asked for at each use and not stored, since the journal may open or close in between; null means
// that there is no open journal to read.
DbConnection* CallListPage::journal() const {
    return dm.QueSelCallLog() ? &dm.Database() : nullptr;
}

// Typing does not block on the search: the rows shown before stay until the new first screen
// arrives. Only a journal the reader cannot read gets the filter directly on the model.
void CallListPage::setTypingFilter(const QString& text) {
    const CallListFilter filter = CallListFilter::typing(text);
    // a closed journal shows nothing at once
    if (!CallListReader::canRead(journal())) {
        applyFilter(filter);
        return;
    }
    readFirstScreen(filter);
}

// Needs an open journal, which both callers check through canRead(). The search is remembered in
// `searched`, so that a refresh() arriving before the result can start it again on the current
// journal.
void CallListPage::readFirstScreen(const CallListFilter& filter) {
    // the list's reads for the text before are of no use any more
    reader->newRound();
    searchPending = true;
    searched = filter;
    // The job itself works only on its own connection and the copied filter. Page members are
    // changed in the closure it returns and in the failure handler, so keep any access to widgets
    // or the model out of the job's body.
    reader->post(
        journal()->filePath(),
        [this, filter](DbConnection& db) -> std::function<void()> {
            const CallListFirstScreen screen = CallListFirstScreen::read(
                db, filter, QDate::currentDate(), CallListModel::WindowRows);
            return [this, screen] {
                searchPending = false;
                showFirstScreen(screen);
            };
        },
        [this, filter](const QString& message) {
            searchPending = false;
            showSearchFailure(filter, message);
        });
}

// True while reads are outstanding or the view is still revealing rows.
bool CallListPage::reading() const {
    return reader->pending() > 0 || grid->rows()->revealing();
}

// Takes effect at once. Clearing searchPending keeps a later refresh() from bringing the abandoned
// typed text back.
void CallListPage::applyFilter(const CallListFilter& filter) {
    // the filter set last is in force, not a typed text read after it
    reader->newRound();
    searchPending = false;
    const ViewState state = captureState();
    calls->setFilter(filter);
    restoreState(state);
}

// The state is captured when the result arrives, not when the search began, so groups opened or
// closed in the meantime are respected.
void CallListPage::showFirstScreen(const CallListFirstScreen& screen) {
    const ViewState state = captureState();
    calls->showFirstScreen(screen);
    restoreState(state);
}

// Puts an empty screen in place of rows that would not match the typed filter. It skips
// captureState() and restoreState(), so openGroupsShownLast keeps the groups for the next reading
// that succeeds.
void CallListPage::showSearchFailure(const CallListFilter& filter, const QString& message) {
    CallListFirstScreen nothing;
    nothing.selection.filter = filter;
    nothing.defs = dateGroups(QDate::currentDate());
    calls->showFirstScreen(nothing);
    // not again when the list's last reading of the same journal failed already
    showReadFailure(message);
}

// Reached from the timer, from the end of the preparation and from refreshContactNames(). Stopping
// the timer first drops a pending shot, as this reading already covers those writes.
void CallListPage::refresh() {
    refreshTimer->stop();
    // a text still being read is read again, from the journal as it is now
    if (searchPending && CallListReader::canRead(journal())) {
        readFirstScreen(searched);
        return;
    }
    searchPending = false;
    // the list is read anew: what was asked for before is of no use
    reader->newRound();
    // Must come before setDatabase(), which reloads the model and leaves nothing to capture from.
    const ViewState state = captureState();
    calls->setDatabase(journal());
    restoreState(state);
    if (firstGroupWanted)
        expandFirstGroup();
}

// Merges the groups open now with those remembered from the last restore. Say A and B were open
// and a filter now hides B: A is taken from the view, B from openGroupsShownLast. If the user then
// closes A, it counts as shown but not expanded, so it is dropped, while B is still kept.
CallListPage::ViewState CallListPage::captureState() const {
    ViewState state;
    QStringList shownGroups;
    for (int row = 0; row < calls->rowCount(); ++row) {
        const QModelIndex group = calls->index(row, 0);
        const QString label = group.data(CallListModel::GroupLabelRole).toString();
        shownGroups << label;
        if (grid->isExpanded(group))
            state.openGroups << label;
    }
    // Groups a filter hides keep their state, so clearing the filter shows the list as before.
    for (const QString& label : std::as_const(openGroupsShownLast))
        if (!shownGroups.contains(label) && !state.openGroups.contains(label))
            state.openGroups << label;
    // Null on a group or footer row, so no focus is remembered there. The key is copied because
    // the record is valid only until the model next changes.
    const CallRecord* focused = calls->call(grid->currentTreeIndex());
    // a focused row in a closed group is not looked for again
    if (focused && state.openGroups.contains(calls->groupLabel(focused->key)))
        state.focused = focused->key;
    return state;
}

// Clearing failureShown lets the new reading report a failure once. The labels are stored in full,
// including those without a row now, which is what carries hidden groups over to the next
// captureState().
void CallListPage::restoreState(const ViewState& state) {
    failureShown = false;
    openGroupsShownLast = state.openGroups;
    for (const QString& label : state.openGroups) {
        // Looking for a label may read further groups; -1 means that the group has no calls under
        // the present filter.
        const int row = calls->groupRow(label);
        if (row >= 0)
            grid->expand(calls->index(row, 0));
    }
    // Invalid when the filter leaves the call out; the current row is then not set.
    const QModelIndex focused = calls->locate(state.focused);
    if (focused.isValid())
        grid->setCurrentTreeIndex(focused);
}

void CallListPage::showReadFailure(const QString& message) {
    // one message per reading of the journal, not one per row drawn
    if (failureShown)
        return;
    // Set before the message is shown, so that a failure arriving while it is up finds the flag
    // and stays silent.
    failureShown = true;
    showException(Error(message));
}

// With no group to open, the wish is kept in firstGroupWanted and refresh() calls this again after
// each reading. The first call that finds a group clears the flag, so later refreshes leave the
// groups alone.
void CallListPage::expandFirstGroup() {
    if (calls->rowCount() == 0 && calls->canFetchMore({}))
        calls->fetchMore({});
    // a journal still being prepared (or empty) opens its first group once it shows one
    firstGroupWanted = calls->rowCount() == 0;
    if (!firstGroupWanted)
        grid->expand(calls->index(0, 0));
}

// The model lists groups only as they are fetched, so all are fetched first; otherwise the view
// could open only those already known.
void CallListPage::expandAll() {
    calls->fetchAllGroups();
    grid->expandAll();
}

void CallListPage::collapseAll() {
    grid->collapseAll();
}

// Returns a copy, so callers can go on using it after the model changes. It is not valid when the
// current row is a group, a footer or none.
CallListRow CallListPage::focusedRow() const {
    const CallRecord* c = calls->call(grid->currentTreeIndex());
    if (!c)
        return {};
    CallListRow row;
    row.valid = true;
    row.Rufnummer = c->rufnummer;
    row.CallerID = c->callerId;
    row.CalledID = c->calledId;
    // The same moment in two forms: one as shown to the user, one as a date and time value.
    row.Zeitpunkt = shownDateTime(c->key.zeitpunkt);
    row.ZeitpunktWert = storedDateTime(c->key.zeitpunkt);
    row.Name = c->name;
    row.KID = c->kid;
    row.CallID = c->callId;
    row.Handle = c->handle;
    row.Notiz = c->notiz;
    return row;
}

// Does nothing while the journal is closed. The names are updated in the journal first, then the
// list is read again to show them.
void CallListPage::refreshContactNames() {
    if (!journal())
        return;
    dm.UpdCallLogName(true, 0);
    refresh();
}

// The view's index is translated into the model's before the call is looked up. Group and footer
// rows have no call, and columns other than the number and the images do nothing.
void CallListPage::gridDoubleClicked(const QModelIndex& index) {
    const CallRecord* c = calls->call(grid->treeIndex(index));
    if (!c)
        return;
    if (index.column() == col::Rufnummer)
        Q_EMIT dialRequested(c->rufnummer);
    else if (index.column() == col::Images)
        Q_EMIT noteRequested();
}

// No menu opens where there is no call. The row is made current before the popup, because the note
// caption and the commands read the focused row.
void CallListPage::gridContextMenu(const QPoint& pos) {
    const QModelIndex index = grid->indexAt(pos);
    if (!calls->call(grid->treeIndex(index)))
        return;
    grid->setCurrentIndex(index);
    popup->popup(grid->viewport()->mapToGlobal(pos));
}

// Without a focused call the note is empty too, so the caption offers to add one.
void CallListPage::updateNoteCaption() {
    noteAction->setText(focusedRow().Notiz.isEmpty()
                            ? QStringLiteral("Gesprächsnotiz &hinterlegen")
                            : QStringLiteral("Gesprächsnotiz &bearbeiten"));
}

// Checks the row again when the command runs, since the list may have been read anew while the
// menu was open; the other commands do the same.
void CallListPage::dial() {
    const CallListRow row = focusedRow();
    if (row.valid)
        Q_EMIT dialRequested(row.Rufnummer);
}

void CallListPage::editBeforeCall() {
    const CallListRow row = focusedRow();
    if (row.valid)
        Q_EMIT editBeforeCallRequested(row.Rufnummer);
}

void CallListPage::mail() {
    if (focusedRow().valid)
        Q_EMIT mailRequested();
}

// The one command carried out here instead of being passed on as a signal.
void CallListPage::copyNumber() {
    const CallListRow row = focusedRow();
    if (row.valid)
        QGuiApplication::clipboard()->setText(row.Rufnummer);
}

// Serves both the menu and the ellipsis button in the row, and passes the number along with the
// row's KID.
void CallListPage::editContact() {
    const CallListRow row = focusedRow();
    if (row.valid)
        Q_EMIT contactRequested(row.Rufnummer, row.KID);
}

void CallListPage::putOnSpeedDial() {
    const CallListRow row = focusedRow();
    if (row.valid)
        Q_EMIT speedDialRequested(row.Rufnummer, row.Name);
}

// Sends the same signal as a double click in the images column.
void CallListPage::note() {
    if (focusedRow().valid)
        Q_EMIT noteRequested();
}

} // namespace qvn
