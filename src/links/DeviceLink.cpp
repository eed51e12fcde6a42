/*
 * Common base of the device links: a separate window with a read-only memo for debug output, plus
 * the actions of its link kind. The debug check box decides whether `log` writes, and hiding the
 * window clears it. The dial field is supplied from outside, and its text changes lead to
 * `updateActions`.
 */
#include "links/DeviceLink.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QHideEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qvn {

namespace {
// "MemoTapi", "MemoStap", "MemoSip".
QString memoName(LinkKind kind) {
    const QString name = linkKindName(kind);
    return QStringLiteral("Memo") + name.front() + name.mid(1).toLower();
}

QString actionListName(LinkKind kind) {
    return QStringLiteral("ActionList") + linkKindName(kind);
}
} // namespace

QString debugTimeStamp() {
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

DeviceLink::DeviceLink(LinkKind kind, QCheckBox* debugBox, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_kind(kind)
    , m_debugBox(debugBox)
    , m_memo(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Link: ") + linkKindName(kind));
    m_memo->setObjectName(memoName(kind));
    m_memo->setReadOnly(true);
    if (kind == LinkKind::Stap)
        m_memo->setContextMenuPolicy(Qt::NoContextMenu);
    else
        m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
    auto* actionList = new QObject(this);
    actionList->setObjectName(actionListName(kind));
    m_actions = createLinkActions(actionList, kind);
    resize(420, 480);
}

// The connection view may live in the call window's layout by now, so it is freed here.
DeviceLink::~DeviceLink() {
    delete m_connectionView;
}

void DeviceLink::setConnectionView(QWidget* view) {
    m_connectionView = view;
}

// Default for links that do not override it: nothing is picked up and 0 is returned.
int DeviceLink::PickupNumber(const QString&) {
    return 0;
}

// The match is exact and case-sensitive; callers must expect nullptr for an unknown name.
QAction* DeviceLink::action(const QString& name) const {
    for (QAction* a : m_actions) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

QLineEdit* DeviceLink::dialField() const {
    return m_dialField;
}

// The old field is disconnected first, or its edits would go on updating the actions. Null is
// allowed and just detaches; the actions are refreshed either way.
void DeviceLink::setDialField(QLineEdit* field) {
    if (m_dialField)
        disconnect(m_dialField, nullptr, this, nullptr);
    m_dialField = field;
    if (field)
        connect(field, &QLineEdit::textChanged, this, [this] { updateActions(); });
    updateActions();
}

bool DeviceLink::debugging() const {
    return m_debugBox && m_debugBox->isChecked();
}

// The label follows the time stamp directly, so it must bring its own separator.
void DeviceLink::log(const QString& label) {
    if (debugging())
        m_memo->appendPlainText(debugTimeStamp() + label);
}

// Clearing the box also stops the logging, since `debugging` reads it.
void DeviceLink::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Only a hide of the window itself, not of a minimised parent.
    if (!event->spontaneous() && m_debugBox)
        m_debugBox->setChecked(false);
}

void DeviceLink::addClearMenu() {
    // Replaces the policy set in the constructor, so the memo's menu shows just the actions added
    // to it.
    m_memo->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* clear = new QAction(QStringLiteral("&Löschen"), m_memo);
    clear->setToolTip(QStringLiteral("Debug-Infos löschen"));
    connect(clear, &QAction::triggered, m_memo, &QPlainTextEdit::clear);
    m_memo->addAction(clear);
}

} // namespace qvn
