#include "callwindow/speeddial/TDFZielUse.h"

#include "base/Prompter.h"
#include "callwindow/speeddial/TDFZielKfg.h"
#include "data/DbConnection.h"
#include "widgets/DialogPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QGridLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvn {

namespace {
constexpr int KeyWidth = 106;
constexpr int KeyColumns = 6;
const QString KeyMime = QStringLiteral("application/x-quorvin-zieltaste");
const QString MissingTable = QStringLiteral("Datei QVNZieltasten.dat nicht vorhanden!");

QString captionOf(const SpeedDialKey& key) {
    return key.beschriftung.isEmpty() ? key.ziel : key.beschriftung;
}
} // namespace

TDFZielUse::TDFZielUse(DbConnection& db, QMenu* direktwahl, QWidget* parent)
    : QWidget(parent)
    , m_db(db)
    , m_direktwahl(direktwahl) {
    setObjectName(QStringLiteral("DFZielUse"));
    setWindowTitle(QStringLiteral("Zieltasten"));
    setWindowFlag(Qt::Tool);
    buildToolBar();
    buildKeys();
    for (int i = 0; i < KeyCount; ++i)
        m_keys << SpeedDialKey{i, {}, {}};
    if (!speeddial::tableExists(m_db)) {
        m_tableMissing = true;
        setArrangementChanged(false);
        error(MissingTable);
    } else {
        guarded([this] { LoadKeys(); });
        guarded([this] { BuildDirektwahlMenu(); });
    }
    for (int i = 0; i < KeyCount; ++i)
        showKey(i);
}

// The editor is deleted here, while the members and the edit action still exist, because its
// destroyed handler uses both. Left to the parent's cleanup, it would go only after the members.
TDFZielUse::~TDFZielUse() {
    delete m_editor;
}

void TDFZielUse::buildToolBar() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBarZieltasten"));
    ActZieltastenEditieren = new QAction(QStringLiteral("Bearbeiten"), this);
    ActZieltastenEditieren->setObjectName(QStringLiteral("ActZieltastenEditieren"));
    ActZieltastenEditieren->setCheckable(true);
    ActAnordnungSpeichern = new QAction(QStringLiteral("Anordnung speichern"), this);
    ActAnordnungSpeichern->setObjectName(QStringLiteral("ActAnordnungSpeichern"));
    ActAnordnungSpeichern->setToolTip(QStringLiteral("Anordnung der Zieltasten speichern ..."));
    ActAnordnungVerwerfen = new QAction(QStringLiteral("Anordnung verwerfen"), this);
    ActAnordnungVerwerfen->setObjectName(QStringLiteral("ActAnordnungVerwerfen"));
    ActAnordnungVerwerfen->setToolTip(
        QStringLiteral("Änderung zur Anordnung der Zieltasten verwerfen ..."));
    const auto toolButton = [bar](const char* name, QAction* action) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setDefaultAction(action);
        bar->addWidget(b);
        return b;
    };
    TBEditZieltasten = toolButton("TBEditZieltasten", ActZieltastenEditieren);
    TBAnordnungSpeichern = toolButton("TBAnordnungSpeichern", ActAnordnungSpeichern);
    TBAnordnungVerwerfen = toolButton("TBAnordnungVerwerfen", ActAnordnungVerwerfen);
    layout->addWidget(bar);
    setArrangementChanged(false);

    PopupMenuZielKfg = new QMenu(this);
    PopupMenuZielKfg->setObjectName(QStringLiteral("PopupMenuZielKfg"));
    ZielEdit = PopupMenuZielKfg->addAction(QStringLiteral("bearbeiten"));
    ZielEdit->setObjectName(QStringLiteral("ZielEdit"));
    ZielDelete = PopupMenuZielKfg->addAction(QStringLiteral("löschen"));
    ZielDelete->setObjectName(QStringLiteral("ZielDelete"));

    connect(ActZieltastenEditieren, &QAction::toggled, this,
            [this](bool on) { guarded([this, on] { editingToggled(on); }); });
    connect(ActAnordnungSpeichern, &QAction::triggered, this, [this] {
        setArrangementChanged(false);
        guarded([this] { SaveKeys(); });
    });
    connect(ActAnordnungVerwerfen, &QAction::triggered, this, [this] {
        setArrangementChanged(false);
        guarded([this] { LoadKeys(); });
    });
    connect(ZielEdit, &QAction::triggered, this,
            [this] { ActZieltastenEditieren->setChecked(true); });
    connect(ZielDelete, &QAction::triggered, this,
            [this] { guarded([this] { deleteSelectedKey(); }); });
}

void TDFZielUse::buildKeys() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    ButtonGroup1 = new QWidget(scroll);
    ButtonGroup1->setObjectName(QStringLiteral("ButtonGroup1"));
    // Only the container accepts drops, not the buttons, so drag events over a key arrive here
    // with positions in the container's coordinates.
    ButtonGroup1->setAcceptDrops(true);
    ButtonGroup1->installEventFilter(this);
    auto* grid = new QGridLayout(ButtonGroup1);
    grid->setSpacing(4);
    for (int i = 0; i < KeyCount; ++i) {
        auto* b = new QToolButton(ButtonGroup1);
        b->setObjectName(QStringLiteral("Zieltaste%1").arg(i));
        b->setFixedWidth(KeyWidth);
        b->setMinimumHeight(30);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] { keyClicked(i); });
        // Fills row by row: key 13 lands in row 2, column 1. The 48 keys take rows 0 to 7 and
        // columns 0 to 5; the stretch on row 8 and column 6 takes the spare space and keeps the
        // keys together at the top left.
        grid->addWidget(b, i / KeyColumns, i % KeyColumns);
        m_buttons << b;
    }
    grid->setRowStretch(KeyCount / KeyColumns, 1);
    grid->setColumnStretch(KeyColumns, 1);
    scroll->setWidget(ButtonGroup1);
    layout()->addWidget(scroll);
}

// A key's destination is its hint; a key with a caption shows the key picture.
void TDFZielUse::showKey(int position) {
    const SpeedDialKey& k = m_keys.at(position);
    QToolButton* b = m_buttons.at(position);
    const QString caption = captionOf(k);
    b->setText(caption);
    b->setToolTip(k.ziel);
    b->setIcon(caption.isEmpty() ? QIcon() : style()->standardIcon(QStyle::SP_DialogYesButton));
}

void TDFZielUse::LoadKeys() {
    const QList<SpeedDialKey> rows = speeddial::load(m_db);
    for (const SpeedDialKey& row : rows) {
        // The ID is used as an index into m_keys and m_buttons, so a row outside 0 to 47 is
        // skipped.
        if (row.id < 0 || row.id >= KeyCount)
            continue;
        m_keys[row.id] = row;
        showKey(row.id);
    }
}

// A key shown with its destination as caption is saved with that text as its label.
void TDFZielUse::SaveKeys() {
    QList<SpeedDialKey> keys;
    for (int i = 0; i < KeyCount; ++i)
        keys << SpeedDialKey{i, m_buttons.at(i)->toolTip(), m_buttons.at(i)->text()};
    speeddial::saveArrangement(m_db, keys);
    m_keys = keys;
    BuildDirektwahlMenu();
}

void TDFZielUse::RefreshKey(int id) {
    if (id < 0 || id >= KeyCount)
        return;
    m_keys[id] = speeddial::loadKey(m_db, id);
    showKey(id);
}

// Rebuilt whenever a key or the arrangement changes, so the menu holds what the keys show.
void TDFZielUse::BuildDirektwahlMenu() {
    if (!m_direktwahl)
        return;
    m_direktwahl->clear();
    for (const SpeedDialKey& row : speeddial::load(m_db)) {
        const QString caption = captionOf(row);
        if (caption.isEmpty())
            continue;
        QAction* item = m_direktwahl->addAction(caption);
        item->setData(row.id);
        item->setToolTip(row.ziel);
        connect(item, &QAction::triggered, this,
                [this, item] { Q_EMIT dialRequested(item->toolTip()); });
    }
    m_direktwahl->menuAction()->setVisible(!m_direktwahl->isEmpty());
}

void TDFZielUse::keyClicked(int position) {
    // While editing, the position is passed on as a row ID. That holds because editing is disabled
    // as long as an unsaved order exists. With no editing, a key without destination does nothing.
    if (ActZieltastenEditieren->isChecked()) {
        if (m_editor)
            guarded([this, position] { m_editor->moveToKey(position); });
        return;
    }
    const QString destination = m_buttons.at(position)->toolTip();
    if (!destination.isEmpty())
        Q_EMIT dialRequested(destination);
}

void TDFZielUse::editingToggled(bool on) {
    if (on) {
        if (!m_editor) {
            auto* editor = new TDFZielKfg(m_db, this);
            editor->Tag = m_selectedKey;
            connect(editor, &TDFZielKfg::keySaved, this, [this](int id) {
                RefreshKey(id);
                guarded([this] { BuildDirektwahlMenu(); });
            });
            // closing the editor ends the editing
            connect(editor, &QObject::destroyed, this, [this] {
                m_selectedKey = -1;
                const QSignalBlocker quiet(ActZieltastenEditieren);
                ActZieltastenEditieren->setChecked(false);
            });
            if (!editor->locateKey()) {
                delete editor;
                return;
            }
            m_editor = editor;
            // beside the keys, whole on their screen
            moveOnScreen(m_editor, mapToGlobal(QPoint(width() + 1, 0)), this);
        }
        m_editor->show();
        m_editor->raise();
        return;
    }
    if (m_editor) {
        m_editor->Tag = -1;
        m_editor->close();
    }
    m_selectedKey = -1;
}

// Clearing the selection first makes a newly created editor take a free key. If none is left,
// m_editor stays null and the number is dropped; a change already pending in an open editor is not
// overwritten.
void TDFZielUse::NewKeyFromNumber(const QString& number, const QString& label) {
    m_selectedKey = -1;
    if (!ActZieltastenEditieren->isChecked())
        ActZieltastenEditieren->setChecked(true);
    if (m_editor && !m_editor->isEditing())
        m_editor->prefill(number, label);
}

// Without the table there is no key to edit.
void TDFZielUse::setArrangementChanged(bool changed) {
    m_arrangementChanged = changed;
    ActAnordnungSpeichern->setEnabled(changed);
    ActAnordnungVerwerfen->setEnabled(changed);
    ActZieltastenEditieren->setEnabled(!changed && !m_tableMissing);
    ActZieltastenEditieren->setToolTip(m_tableMissing ? MissingTable
                                                      : QStringLiteral("Zieltasten bearbeiten"));
}

void TDFZielUse::moveKey(int from, int to) {
    if (m_tableMissing || from == to || from < 0 || to < 0 || from >= KeyCount || to >= KeyCount)
        return;
    m_keys.move(from, to);
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        showKey(i);
    setArrangementChanged(true);
}

void TDFZielUse::deleteSelectedKey() {
    if (m_selectedKey < 0 || m_tableMissing)
        return;
    if (speeddial::writeKey(m_db, m_keys.at(m_selectedKey).id, QString(), QString())) {
        m_keys[m_selectedKey].ziel.clear();
        m_keys[m_selectedKey].beschriftung.clear();
        showKey(m_selectedKey);
        BuildDirektwahlMenu();
    }
}

void TDFZielUse::openKeyMenu(int position, const QPoint& globalPos) {
    if (m_editor || m_tableMissing)
        return;
    m_selectedKey = position;
    PopupMenuZielKfg->popup(globalPos);
}

int TDFZielUse::keyUnder(const QPoint& globalPos) const {
    for (int i = 0; i < KeyCount; ++i)
        if (m_buttons.at(i)->rect().contains(m_buttons.at(i)->mapFromGlobal(globalPos)))
            return i;
    return -1;
}

// Dragging a key onto another moves it there; right-button releases open the key menu.
bool TDFZielUse::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The filter watches just the buttons and ButtonGroup1, so anything else than the
        // container can be cast to a button. The press is not consumed, which leaves a normal
        // click working.
        if (e->button() == Qt::LeftButton && watched != ButtonGroup1) {
            m_dragFrom = int(m_buttons.indexOf(static_cast<QToolButton*>(watched)));
            m_pressPos = e->globalPosition().toPoint();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        m_dragFrom = -1;
        if (e->button() == Qt::RightButton) {
            openKeyMenu(keyUnder(e->globalPosition().toPoint()), e->globalPosition().toPoint());
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A drag needs a left press on a key, editing switched off and a movement of at least the
        // platform's drag distance; shorter movements remain clicks.
        if (m_dragFrom < 0 || ActZieltastenEditieren->isChecked() ||
            (e->globalPosition().toPoint() - m_pressPos).manhattanLength() <
                QApplication::startDragDistance())
            break;
        auto* drag = new QDrag(m_buttons.at(m_dragFrom));
        auto* data = new QMimeData;
        data->setData(KeyMime, QByteArray::number(m_dragFrom));
        drag->setMimeData(data);
        drag->setPixmap(m_buttons.at(m_dragFrom)->grab());
        // The drag swallows the mouse release, so the button would stay pressed. m_dragFrom is
        // reset before exec(), which runs its own event loop, so that further moves cannot start a
        // second drag.
        m_buttons.at(m_dragFrom)->setDown(false);
        m_dragFrom = -1;
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The enter and move events both derive from QDropEvent, so one cast serves for the two.
        auto* e = static_cast<QDropEvent*>(event);
        if (e->mimeData()->hasFormat(KeyMime)) {
            e->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (!e->mimeData()->hasFormat(KeyMime))
            break;
        const int from = e->mimeData()->data(KeyMime).toInt();
        // A drop into a gap between keys gives -1; it is accepted but moves nothing.
        const int to = keyUnder(ButtonGroup1->mapToGlobal(e->position().toPoint()));
        if (to >= 0)
            moveKey(from, to);
        e->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TDFZielUse::closeForGood() {
    // Has to be set before close(), because closeEvent() refuses to close while Tag is 0.
    Tag = 1;
    close();
}

// The window is a page of the call window: only the end of the program closes it, and saves
// the arrangement as it is. Closing it while it floats docks it back.
void TDFZielUse::closeEvent(QCloseEvent* event) {
    if (Tag == 0) {
        event->ignore();
        if (isWindow())
            Q_EMIT dockRequested();
        return;
    }
    // Deleting the editor drops text it has not posted. What SaveKeys() then writes is what the
    // buttons show, including an order not yet confirmed.
    delete m_editor;
    if (!m_tableMissing)
        guarded([this] { SaveKeys(); });
    event->accept();
}

} // namespace qvn
