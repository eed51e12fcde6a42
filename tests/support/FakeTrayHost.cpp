/*
 * Stands in for a panel's tray: a watcher on its own thread notes which program registered an
 * icon, and clickMenuItem() reads that program's menu over D-Bus and sends the click. start()
 * comes first, and an icon must have registered before a click can find anything. The watcher's
 * item name is shared between the two threads under a mutex.
 */
#include "FakeTrayHost.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <numeric>

namespace qvn::test {

namespace {
const QString MenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString MenuPath = QStringLiteral("/MenuBar");

// Both sides of the comparison pass through here, so "&Beenden" and "_Beenden" each match
// "Beenden".
QString withoutMnemonic(QString label) {
    return label.remove(QLatin1Char('&')).remove(QLatin1Char('_'));
}
} // namespace

QString TrayWatcher::lastItem() const {
    const QMutexLocker locked(&m_lock);
    return m_item;
}

void TrayWatcher::RegisterStatusNotifierItem(const QString&, const QDBusMessage& message) {
    const QMutexLocker locked(&m_lock);
    // The sender's bus name is kept, not the argument, because the menu calls are addressed to it.
    m_item = message.service();
}

void TrayWatcher::RegisterStatusNotifierHost(const QString&) {}

FakeTrayHost::~FakeTrayHost() {
    // Unregistered first so that no new call reaches the watcher while its thread ends. wait() is
    // needed because a QThread must not be destroyed while running.
    connection().unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    m_thread.quit();
    m_thread.wait();
}

QString FakeTrayHost::start() {
    if (const QString problem = m_bus.start(); !problem.isEmpty())
        return problem;
    m_watcher = new TrayWatcher;
    m_watcher->moveToThread(&m_thread);
    // The watcher has no parent, which moveToThread() requires, so this connection is what frees
    // it.
    QObject::connect(&m_thread, &QThread::finished, m_watcher, &QObject::deleteLater);
    m_thread.start();
    QDBusConnection side = connection();
    if (!side.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                             QDBusConnection::ExportAllSlots |
                                 QDBusConnection::ExportAllProperties) ||
        !side.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
        return QStringLiteral("cannot register the tray host");
    return {};
}

QDBusConnection FakeTrayHost::connection() const {
    return m_bus.connect(QStringLiteral("tray host"));
}

bool FakeTrayHost::clickMenuItem(const QString& label) {
    QDBusMessage ask = QDBusMessage::createMethodCall(itemService(), MenuPath, MenuInterface,
                                                      "GetGroupProperties");
    // the menu answers only for the items named: ask for more than a tray menu holds
    QList<int> ids(64);
    // Asks for the ids 0 to 63; an item with a higher id would not be found.
    std::iota(ids.begin(), ids.end(), 0);
    ask << QVariant::fromValue(ids) << QStringList{QStringLiteral("label")};
    // The icon may live in this very process: its answer needs this thread's events.
    const QDBusMessage reply = connection().call(ask, QDBus::BlockWithGui);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const auto items = reply.arguments().constFirst().value<QDBusArgument>();
    int found = -1;
    // The reply is an array of (id, properties) structures and must be read in exactly that order.
    // The loop runs to the end, so of several equal labels the last one wins.
    items.beginArray();
    while (!items.atEnd()) {
        int id = 0;
        QVariantMap properties;
        items.beginStructure();
        items >> id >> properties;
        items.endStructure();
        if (withoutMnemonic(properties.value(QStringLiteral("label")).toString()) ==
            withoutMnemonic(label))
            found = id;
    }
    items.endArray();
    if (found < 0)
        return false;
    QDBusMessage click =
        QDBusMessage::createMethodCall(itemService(), MenuPath, MenuInterface, "Event");
    // The arguments of Event are id, event name, data as a variant, and timestamp; the
    // QDBusVariant wrapper gives the 0 its variant type. The result tells only that the message
    // was queued, not that the program acted on it.
    click << found << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
    // The program answers from whatever event loop runs, also a dialog's: no waiting here.
    return connection().send(click);
}

} // namespace qvn::test
