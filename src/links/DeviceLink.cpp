/*
 * Gathers what the device links share: the call-control actions, the dial field, the connection
 * view and the debug lines. Both a new dial field and each edit in it lead to updateActions, where
 * a subclass sets the enabling. Debug text ends in logLineAsIs, which drops it unless debugging is
 * on and otherwise sends it to the logging category and to the logLine signal.
 */
#include "links/DeviceLink.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QWidget>

namespace qvn {

QString debugTimeStamp() {
    return QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

DeviceLink::DeviceLink(LinkKind kind, const DeviceLinkSettings& settings, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_settings(settings) {
    auto* actionList = new QObject(this);
    actionList->setObjectName(QStringLiteral("ActionList") + linkKindName(kind));
    m_actions = createLinkActions(actionList, kind);
}

// The connection view may live in the call window's layout by now, so it is freed here.
DeviceLink::~DeviceLink() {
    delete m_connectionView;
}

void DeviceLink::setConnectionView(QWidget* view) {
    m_connectionView = view;
}

LinkResult DeviceLink::PickupNumber(const QString&) {
    return LinkResult::Ok;
}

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

void DeviceLink::setDialField(QLineEdit* field) {
    // The previous field can live on after being replaced, so its connection is cut; otherwise its
    // edits would keep triggering updateActions. Null is allowed and leaves no field.
    if (m_dialField)
        disconnect(m_dialField, nullptr, this, nullptr);
    m_dialField = field;
    if (field)
        connect(field, &QLineEdit::textChanged, this, [this] { updateActions(); });
    updateActions();
}

bool DeviceLink::debugging() const {
    return m_settings.debugging(m_kind);
}

void DeviceLink::log(const QString& label) {
    if (debugging())
        logLineAsIs(debugTimeStamp() + label);
}

void DeviceLink::logLineAsIs(const QString& line) {
    if (!debugging())
        return;
    const QLoggingCategory& category = logCategory();
    qCDebug(category).noquote() << line;
    Q_EMIT logLine(line);
}

} // namespace qvn
