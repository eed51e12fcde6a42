#include "callwindow/contacts/TDFKontakte.h"

#include "base/Prompter.h"
#include "callwindow/calllist/CallListReader.h"
#include "callwindow/contacts/TDFKonNewEdi.h"
#include "callwindow/grouped/GroupExpansion.h"
#include "callwindow/grouped/GroupedRowsModel.h"
#include "data/ContactSearchIndex.h"
#include "data/ContactSortKey.h"
#include "data/ContactStore.h"
#include "data/SqlText.h"
#include "data/TDMDbIsam.h"
#include "widgets/Controls.h"
#include "widgets/DialogPlacement.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace qvn {

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text,
                        const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QAction* namedAction(QObject* parent, const char* name, const QString& caption,
                     const QString& hint) {
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    return a;
}

// Asked before a dialog is built, since the constructor already sets up the first list query. The
// user is told here, so an opener just returns false.
bool databaseReady(TDMDbIsam& dm) {
    if (dm.isJournalOpen())
        return true;
    warning(QStringLiteral("Die Kontakte sind nicht verfügbar: die Datenbank ist nicht geöffnet."));
    return false;
}

// Returns true however the dialog is closed: the openers report that it was shown, not what was
// done in it.
bool runModal(TDFKontakte& dialog) {
    centreOnScreen(&dialog, dialog.parentWidget());
    dialog.exec();
    return true;
}

} // namespace

TDFKontakte::TDFKontakte(TDMDbIsam& dm, QWidget* parent)
    : QDialog(parent ? parent : dialogOwnerWindow())
    , m_dm(dm)
    , m_store(new ContactStore(dm.Database()))
    , m_reader(new CallListReader(this))
    , m_list(new GroupedRowsModel(this)) {
    // Has to precede the first query: a model without a reader reads at once even when asked to
    // read aside, and each keystroke in the search field would then wait for the list.
    m_list->setReader(m_reader);
    setObjectName(QStringLiteral("DFKontakte"));
    setWindowTitle(QStringLiteral("Kontakte"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    // Comes before the list and the editor because it creates the actions that both put into their
    // context menus.
    layout->addWidget(buildToolBar());
    auto* split = new QSplitter(this);
    split->addWidget(buildList());
    split->addWidget(buildEditor());
    // Spare width is shared 3 to 2: of 100 extra pixels the list gets 60 and the editor 40.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    BtnImport = controls::button(this, "BtnImport", QStringLiteral("Import"));
    BtnImport->setToolTip(QStringLiteral("Kontakte aus einer CSV-Datei importieren ..."));
    ButTranslateNbrs = controls::button(this, "ButTranslateNbrs", QStringLiteral("TranslateNbrs"));
    // Hidden, yet still connected below: translateNumbersUnseen() triggers it with click(), which
    // works on a button that is not visible.
    ButTranslateNbrs->hide();
    BtnClose = controls::button(this, "BtnClose", QStringLiteral("Schliessen"));
    // Enter belongs to the search field and the editor, never to a button
    for (QPushButton* b : {BtnImport, ButTranslateNbrs, BtnClose})
        b->setAutoDefault(false);
    bottom->addWidget(BtnImport);
    bottom->addWidget(ButTranslateNbrs);
    bottom->addStretch();
    bottom->addWidget(BtnClose);
    layout->addLayout(bottom);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnImport, &QPushButton::clicked, this, [this] { guarded([this] { importCsv(); }); });
    connect(ButTranslateNbrs, &QPushButton::clicked, this,
            [this] { guarded([this] { translateNumbers(); }); });

    // The editor starts on a blank contact, and m_loaded takes the same record as m_current, so
    // the two do not differ before the first edit.
    connectEditor();
    showContact(m_store->blank());
    m_loaded = m_current;
    // Connected before applySearch(), whose first read happens at once: the reset it causes must
    // already reach listShown(), or the ID column would stay visible and the groups closed.
    connect(m_list, &QAbstractItemModel::modelReset, this, &TDFKontakte::listShown);
    connect(m_list, &GroupedRowsModel::readFailed, this, &error);
    applySearch(false);
}

TDFKontakte::~TDFKontakte() {
    // The store is created without a parent, so it is freed here; the reader and the list model
    // are children of the dialog and go with it.
    delete m_store;
}

QWidget* TDFKontakte::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBarKontakte"));
    bar->addWidget(new QLabel(QStringLiteral("Suchen: "), bar));
    EdiSuchen = controls::edit(bar, "EdiSuchen");
    EdiSuchen->setMaximumWidth(220);
    // Lets eventFilter() turn Enter in this field into a move to the list.
    EdiSuchen->installEventFilter(this);
    bar->addWidget(EdiSuchen);
    TBClearSearch =
        toolButton(bar, "TBClearSearch", QStringLiteral("×"), QStringLiteral("Suchtext löschen"));
    bar->addWidget(TBClearSearch);
    bar->addSeparator();
    // The photo actions belong to the dialog, not to the bar, because buildEditor() adds the same
    // objects to the photo's context menu. Both places therefore share one checked and enabled
    // state.
    LoadImage = namedAction(this, "LoadImage", QStringLiteral("Bild hinzufügen"),
                            QStringLiteral("Foto für diesen Kontakt hinzufügen ..."));
    ClearImage = namedAction(this, "ClearImage", QStringLiteral("Bild löschen"),
                             QStringLiteral("Foto für diesen Kontakt entfernen"));
    StrechImage = namedAction(this, "StrechImage", QStringLiteral("Bildgröße anpassen"),
                              QStringLiteral("Foto anpassen (Strech)"));
    StrechImage->setCheckable(true);
    bar->addActions({LoadImage, ClearImage, StrechImage});
    bar->addSeparator();
    ProgressBar = new QProgressBar(bar);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setMaximumWidth(140);
    ProgressBar->setTextVisible(false);
    bar->addWidget(ProgressBar);
    TBKontakteRefresh = toolButton(
        bar, "TBKontakteRefresh", QStringLiteral("Aktualisieren"),
        QStringLiteral("Aktualisierung Kontakte\n\r(<Einstellungen-Phonebook-Outlook>)"));
    bar->addWidget(TBKontakteRefresh);
    // The action is for the list's context menu and the separate button below for the bar; both
    // end in showInOutlook(), but each has its own enabled state.
    ActShowInOutlook = namedAction(this, "ActShowInOutlook", QStringLiteral("In Outllook öffnen"),
                                   QStringLiteral("Aktuellen Kontakt in Outlook öffnen"));
    TBShowInOutlook = toolButton(bar, "TBShowInOutlook", QStringLiteral("In Outllook öffnen"),
                                 QStringLiteral("Aktuellen Kontakt in Outlook öffnen"));
    bar->addWidget(TBShowInOutlook);

    // Reacts to any change of the text, also one made by the program, so setting or clearing the
    // field is enough to filter the list anew.
    connect(EdiSuchen, &QLineEdit::textChanged, this,
            [this] { guarded([this] { applySearch(true); }); });
    connect(TBClearSearch, &QToolButton::clicked, EdiSuchen, &QLineEdit::clear);
    connect(LoadImage, &QAction::triggered, this, [this] { guarded([this] { loadImage(); }); });
    connect(ClearImage, &QAction::triggered, this, [this] { guarded([this] { clearImage(); }); });
    connect(StrechImage, &QAction::toggled, this, &TDFKontakte::toggleStretch);
    connect(TBKontakteRefresh, &QToolButton::clicked, this,
            [this] { guarded([this] { refreshFromOutlook(); }); });
    connect(TBShowInOutlook, &QToolButton::clicked, this,
            [this] { guarded([this] { showInOutlook(); }); });
    connect(ActShowInOutlook, &QAction::triggered, this,
            [this] { guarded([this] { showInOutlook(); }); });
    return bar;
}

QWidget* TDFKontakte::buildList() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(box);
    bar->setObjectName(QStringLiteral("DBNavigatorKontakte"));
    QAction* expand = bar->addAction(QStringLiteral("Gruppen öffnen ..."));
    expand->setObjectName(QStringLiteral("ActGruppenOeffnen"));
    QAction* collapse = bar->addAction(QStringLiteral("Gruppen schliessen  ..."));
    collapse->setObjectName(QStringLiteral("ActGruppenSchliessen"));
    bar->addSeparator();
    QAction* insert = bar->addAction(QStringLiteral("+"));
    insert->setObjectName(QStringLiteral("NavInsert"));
    insert->setToolTip(QStringLiteral("Datensatz einfügen"));
    QAction* remove = bar->addAction(QStringLiteral("−"));
    remove->setObjectName(QStringLiteral("NavDelete"));
    remove->setToolTip(QStringLiteral("Datensatz löschen"));
    QAction* save = bar->addAction(QStringLiteral("✓"));
    save->setObjectName(QStringLiteral("NavPost"));
    save->setToolTip(QStringLiteral("Änderungen speichern"));
    QAction* discard = bar->addAction(QStringLiteral("✗"));
    discard->setObjectName(QStringLiteral("NavCancel"));
    discard->setToolTip(QStringLiteral("Änderungen verwerfen"));
    layout->addWidget(bar);

    cxGridKontakteDBTableView1 = new QTreeView(box);
    cxGridKontakteDBTableView1->setObjectName(QStringLiteral("cxGridKontakteDBTableView1"));
    cxGridKontakteDBTableView1->setModel(m_list);
    cxGridKontakteDBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGridKontakteDBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridKontakteDBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view measures one row and takes its height for the rest. Measuring every row would ask
    // the model for its text and could load windows of rows that are far off screen.
    cxGridKontakteDBTableView1->setUniformRowHeights(true);
    cxGridKontakteDBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // wide enough for the group rows' caption and origin
    cxGridKontakteDBTableView1->header()->setDefaultSectionSize(220);
    // typed keys search the names (incrementalSearch), not the view's loaded captions
    cxGridKontakteDBTableView1->installEventFilter(this);
    layout->addWidget(cxGridKontakteDBTableView1, 1);
    auto* menu = new QMenu(cxGridKontakteDBTableView1);
    menu->setObjectName(QStringLiteral("PopupKontakte"));
    menu->addAction(ActShowInOutlook);

    connect(expand, &QAction::triggered, this,
            [this] { expandGroups(*cxGridKontakteDBTableView1); });
    connect(collapse, &QAction::triggered, cxGridKontakteDBTableView1, &QTreeView::collapseAll);
    connect(insert, &QAction::triggered, this, [this] { guarded([this] { insertContact({}); }); });
    connect(remove, &QAction::triggered, this, [this] { guarded([this] { deleteSelected(); }); });
    connect(save, &QAction::triggered, this, [this] { guarded([this] { postFromNavigator(); }); });
    connect(discard, &QAction::triggered, this, &TDFKontakte::cancelEdit);
    // The selection model exists only since setModel() above, and another setModel() would replace
    // it and lose this connection. A model reset empties the selection without sending this
    // signal, so a new search alone does not lead to selectionChanged().
    connect(cxGridKontakteDBTableView1->selectionModel(), &QItemSelectionModel::selectionChanged,
            this, [this] { guarded([this] { selectionChanged(); }); });
    connect(cxGridKontakteDBTableView1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& pos) {
                // A scroll area reports the position in the coordinates of its viewport; mapped
                // from the view itself, the menu would be off by the height of the header.
                menu->popup(cxGridKontakteDBTableView1->viewport()->mapToGlobal(pos));
            });
    return box;
}

QWidget* TDFKontakte::buildEditor() {
    GBDaten = new QGroupBox(QStringLiteral("Daten"), this);
    GBDaten->setObjectName(QStringLiteral("GBDaten"));
    auto* form = new QFormLayout(GBDaten);
    const auto choice = [this](const char* name, const QStringList& items) {
        auto* box = new QComboBox(GBDaten);
        box->setObjectName(QLatin1String(name));
        // Editable, so a form of address or title outside the suggestions can be entered as well.
        box->setEditable(true);
        box->addItems(items);
        // Adding items to an empty box selects the first one; without this line the boxes would
        // start out with "Herr" and "Dr." filled in.
        box->setCurrentIndex(-1);
        return box;
    };
    DBCBAnrede = choice("DBCBAnrede", {QStringLiteral("Herr"), QStringLiteral("Frau")});
    DBCBTitel = choice("DBCBTitel", {QStringLiteral("Dr."), QStringLiteral("Prof.")});
    DBEdiName = controls::edit(GBDaten, "DBEdiName");
    DBEdiVorname = controls::edit(GBDaten, "DBEdiVorname");
    DBEdiFirma = controls::edit(GBDaten, "DBEdiFirma");
    DBEdiArbeit = controls::edit(GBDaten, "DBEdiArbeit");
    DBEdiMobil = controls::edit(GBDaten, "DBEdiMobil");
    DBEdiPrivat = controls::edit(GBDaten, "DBEdiPrivat");
    form->addRow(QStringLiteral("Anrede:"), DBCBAnrede);
    form->addRow(QStringLiteral("Titel:"), DBCBTitel);
    form->addRow(QStringLiteral("Name:"), DBEdiName);
    form->addRow(QStringLiteral("Vorname:"), DBEdiVorname);
    form->addRow(QStringLiteral("Firma:"), DBEdiFirma);
    form->addRow(QStringLiteral("Arbeit:"), DBEdiArbeit);
    form->addRow(QStringLiteral("Mobil:"), DBEdiMobil);
    form->addRow(QStringLiteral("Privat:"), DBEdiPrivat);
    DBImageKontakt = new QLabel(GBDaten);
    DBImageKontakt->setObjectName(QStringLiteral("DBImageKontakt"));
    DBImageKontakt->setFixedSize(160, 160);
    DBImageKontakt->setAlignment(Qt::AlignCenter);
    DBImageKontakt->setFrameShape(QFrame::StyledPanel);
    DBImageKontakt->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBImageKontakt->addActions({LoadImage, ClearImage, StrechImage});
    form->addRow(QStringLiteral("Foto:"), DBImageKontakt);
    ImageInfo = new QLabel(GBDaten);
    ImageInfo->setObjectName(QStringLiteral("ImageInfo"));
    ImageInfo->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32));
    LabHinweisText = new QLabel(
        QStringLiteral("Die Rufnummer aus der Anrufliste befindet sich in der Zwischenablage! "
                       "Fügen Sie diese bequem in das Feld <Arbeit>, <Mobil> oder <Privat> ein."),
        GBDaten);
    LabHinweisText->setObjectName(QStringLiteral("LabHinweisText"));
    // Keeps the field names in angle brackets as literal text, whatever automatic format detection
    // would make of them.
    LabHinweisText->setTextFormat(Qt::PlainText);
    LabHinweisText->setWordWrap(true);
    form->addRow(ImageInfo, LabHinweisText);
    // The hint stays hidden until openForJournalRow() has put a number on the clipboard, as its
    // text speaks of that number.
    ImageInfo->hide();
    LabHinweisText->hide();
    return GBDaten;
}

// Returning true ends a key's way here, so neither the watched widget nor the dialog sees it;
// other events and keys take their usual course.
bool TDFKontakte::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == EdiSuchen && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        cxGridKontakteDBTableView1->setFocus();
        return true;
    }
    const QString text = key->text();
    // Arrows, Tab and Enter carry no printable text and still reach the list. A space is printable
    // and joins the search text, and so do +, - and *, which a tree view would otherwise use to
    // open and close branches.
    if (watched == cxGridKontakteDBTableView1 && !text.isEmpty() && text.at(0).isPrint() &&
        !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        guarded([this, text] { incrementalSearch(text); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TDFKontakte::incrementalSearch(const QString& typed) {
    if (!m_typedSince.isValid() || m_typedSince.elapsed() > QApplication::keyboardInputInterval())
        m_typed.clear();
    m_typed += typed;
    m_typedSince.start();
    const QModelIndex current = cxGridKontakteDBTableView1->currentIndex();
    const int group = !current.isValid()         ? 0
                      : m_list->isGroup(current) ? current.row()
                                                 : current.parent().row();
    const QModelIndex found =
        m_list->findRow(contactsortkey::nameBeginsWith(QStringLiteral("Tippen")),
                        {{QStringLiteral("Tippen"), m_typed}}, group);
    if (!found.isValid())
        return;
    cxGridKontakteDBTableView1->expand(found.parent());
    cxGridKontakteDBTableView1->setCurrentIndex(found);
    cxGridKontakteDBTableView1->scrollTo(found);
}

void TDFKontakte::applySearch(bool whileTyping) {
    // the list may leave the stored contact being edited out: its change is saved as moving
    // to another contact saves it (a new one stays in the editor)
    if (m_current.value(QStringLiteral("ID")).toInt() > 0)
        post();
    const QString text = EdiSuchen->text();
    GroupedQuery q;
    q.table = QStringLiteral("Kontakte");
    q.groupField = QStringLiteral("Datenursprung");
    q.groupCaption = QStringLiteral("Quelle");
    q.emptyTextIsNull = true; // an origin left empty, however stored
    q.fields = {QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("ID")};
    // the German order of the names, stored so the list reads along an index
    q.order = contactsortkey::column() + QStringLiteral(", ID");
    if (!text.isEmpty()) {
        // names and numbers that begin with the text; the name in any letter case
        q.params = {{QStringLiteral("Name"), likeLiteral(text.toUpper()) + u'%'},
                    {QStringLiteral("Nummer"), likeLiteral(text) + u'%'}};
        const QString beginsWith = QStringLiteral(
            "UPPER(Name) LIKE :Name ESCAPE '\\' OR Arbeit LIKE :Nummer ESCAPE '\\' OR Mobil LIKE "
            ":Nummer ESCAPE '\\' OR Privat LIKE :Nummer ESCAPE '\\'");
        // the search index names the contacts with a field that begins with the text, when
        // they are few; those are looked up and sorted, where the list's index would be read
        // along every name before the first of them
        const std::optional<QString> named = journalsearch::narrowedBy(
            m_dm.Database(), contactsearch::beginning(text), beginsWith, q.params);
        q.condition = named.value_or(beginsWith);
        if (named)
            q.rowsIndexing = QStringLiteral("NOT INDEXED");
    }
    m_list->setQuery(&m_dm.Database(), q,
                     whileTyping ? GroupedRowsModel::Reading::Aside
                                 : GroupedRowsModel::Reading::Now);
}

void TDFKontakte::listShown() {
    cxGridKontakteDBTableView1->setColumnHidden(2, true);
    expandGroups(*cxGridKontakteDBTableView1);
    dropContactNotListed();
    updateOutlookEntries();
}

bool TDFKontakte::openForJournalRow(const QString& number, int kid) {
    if (kid != 0) {
        if (!locate(kid))
            prompter().message(QStringLiteral("Information"),
                               QStringLiteral("Eintrag ist nicht mehr vorhanden!"), Buttons::Ok,
                               Icon::Warning);
        return true;
    }
    if (number.isEmpty())
        return true;
    switch (TDFKonNewEdi::ask(number, this)) {
    case TDFKonNewEdi::NewContact: {
        m_mode = NewForNumber;
        const bool mobile = number.size() > 2 && number.startsWith(QLatin1String("01"));
        insertContact({{mobile ? QStringLiteral("Mobil") : QStringLiteral("Arbeit"), number}});
        DBEdiName->setFocus();
        return true;
    }
    case TDFKonNewEdi::AddToContact:
        m_mode = AddNumber;
        ImageInfo->show();
        LabHinweisText->show();
        QApplication::clipboard()->setText(number);
        EdiSuchen->setFocus();
        return true;
    default:
        return false;
    }
}

bool TDFKontakte::showPlain(TDMDbIsam& dm, QWidget* parent) {
    if (!databaseReady(dm))
        return false;
    TDFKontakte dialog(dm, parent);
    return runModal(dialog);
}

bool TDFKontakte::showForJournalRow(TDMDbIsam& dm, const QString& number, int kid,
                                    QWidget* parent) {
    if (!databaseReady(dm))
        return false;
    TDFKontakte dialog(dm, parent);
    // The dialog already exists when the question is asked; if it is cancelled, the dialog is
    // destroyed without having been shown.
    if (!dialog.openForJournalRow(number, kid))
        return false;
    return runModal(dialog);
}

bool TDFKontakte::showAsNew(TDMDbIsam& dm, const QVariantMap& values, QWidget* parent) {
    if (!databaseReady(dm))
        return false;
    TDFKontakte dialog(dm, parent);
    dialog.insertContact(values);
    return runModal(dialog);
}

TDFKontakte* TDFKontakte::showRefreshing(TDMDbIsam& dm, QWidget* parent) {
    if (!databaseReady(dm))
        return nullptr;
    auto* dialog = new TDFKontakte(dm, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    centreOnScreen(dialog, dialog->parentWidget());
    dialog->show();
    QTimer::singleShot(0, dialog->TBKontakteRefresh, &QToolButton::click);
    return dialog;
}

bool TDFKontakte::isShown() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](QWidget* w) { return qobject_cast<TDFKontakte*>(w) && w->isVisible(); });
}

void TDFKontakte::translateNumbersUnseen(TDMDbIsam& dm) {
    // Returns silently, unlike databaseReady(): nobody has asked for this run, so no message
    // should appear.
    if (!dm.isJournalOpen())
        return;
    TDFKontakte dialog(dm);
    // click() runs the connected handler before it returns, so the dialog is still alive during
    // that call although no event loop is started for it.
    dialog.ButTranslateNbrs->click();
}

} // namespace qvn
