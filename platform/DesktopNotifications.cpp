/*
 * Shows notices through D-Bus and turns clicks on them back into page names. A notice waits in
 * m_waiting until the service has answered which capabilities it has, because that answer decides
 * how the body is written; after that it goes straight to send(). The service's reply to send()
 * brings the notice's id, and m_pageOfNotice keeps the page under that id until a click or a close
 * signal names it.
 */
#include "platform/DesktopNotifications.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace brevlan {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString DefaultAction = QStringLiteral("default");

// A service may keep a notice for a long time; do not let the look-up grow
// without end when it never says a notice was closed.
constexpr int MaxRememberedNotices = 256;

} // namespace

// The session bus is joined on the first notice: a window that never sends
// one never holds a bus connection.
DesktopNotifications::DesktopNotifications(QObject* parent)
    : QObject(parent), m_bus(QString()), m_joinSessionBus(true) {}

// m_joinSessionBus keeps its false initial value here, so joinBus() never swaps the given bus for
// the session bus.
DesktopNotifications::DesktopNotifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {
    listen();
}

void DesktopNotifications::joinBus() const {
    if (!m_joinSessionBus)
        return;
    // Cleared before anything else, so the bus is joined and listen() run once at most, even when
    // the connection fails.
    m_joinSessionBus = false;
    // isAvailable() is const but may be the first call to need the bus, hence the cast.
    auto* self = const_cast<DesktopNotifications*>(this);
    self->m_bus = QDBusConnection::sessionBus();
    self->listen();
}

void DesktopNotifications::listen() {
    // The slot signatures must match the D-Bus arguments: an unsigned id and a string here, two
    // unsigned numbers below.
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    // The body is markup only for a service that says so; asked once.
    if (m_bus.isConnected()) {
        auto* watcher = new QDBusPendingCallWatcher(
            m_bus.asyncCall(QDBusMessage::createMethodCall(Service, Path, Interface,
                                                           QStringLiteral("GetCapabilities"))),
            this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
            const QDBusPendingReply<QStringList> reply = *watcher;
            watcher->deleteLater();
            // Set even when the reply is an error, so that later notices go out at once, with the
            // body as plain text, and do not queue for an answer that has already come.
            m_capabilitiesKnown = true;
            if (!reply.isError())
                m_bodyIsMarkup = reply.value().contains(QStringLiteral("body-markup"));
            // The queue is emptied whether or not the request succeeded; the notices in it are
            // sent only on success, in the order they were asked for.
            const QList<PendingNotice> waiting = std::exchange(m_waiting, {});
            if (!reply.isError())
                for (const PendingNotice& notice : waiting)
                    send(notice);
        });
    }
}

bool DesktopNotifications::isAvailable() const {
    joinBus();
    // The order matters: interface() gives a null pointer without a connection. Asking whether the
    // service is registered waits for the bus to reply, unlike the calls made for a notice.
    return m_bus.isConnected() && m_bus.interface() &&
           m_bus.interface()->isServiceRegistered(Service).value();
}

void DesktopNotifications::notify(const QString& title, const QString& text,
                                  const QString& pageName) {
    joinBus();
    if (!m_bus.isConnected())
        return;
    if (!m_capabilitiesKnown) {
        // With 256 notices already waiting, a further one is dropped.
        if (m_waiting.size() < MaxRememberedNotices)
            m_waiting.append({title, text, pageName});
        return;
    }
    send({title, text, pageName});
}

void DesktopNotifications::send(const PendingNotice& notice) {
    const QString& title = notice.title;
    const QString& text = notice.text;
    const QString& pageName = notice.pageName;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // The list holds pairs of key and label. The key comes back in ActionInvoked, the label is
    // what the user sees.
    const QStringList actions{DefaultAction, QStringLiteral("Открыть")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.brevlan.BrevlanIrc"));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // The service expects these arguments in exactly this order and with these types, hence the
    // explicit uint and int. 0 means that no earlier notice is replaced, and -1 leaves the display
    // time to the service.
    call << QStringLiteral("Brevlan IRC") << uint(0) << QStringLiteral("brevlan-irc") << title
         << (m_bodyIsMarkup ? text.toHtmlEscaped() : text) << actions << hints << int(-1);
    // Asynchronous: a slow or hung service never holds up the chat.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // pageName is captured by copy, since the notice it refers to may be gone when the reply
    // comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, pageName] {
        const QDBusPendingReply<uint> reply = *watcher;
        watcher->deleteLater();
        if (reply.isError())
            return;
        // At 256 entries the whole table is forgotten, so a click on an older notice then does
        // nothing.
        if (m_pageOfNotice.size() >= MaxRememberedNotices)
            m_pageOfNotice.clear();
        m_pageOfNotice.insert(reply.value(), pageName);
    });
}

void DesktopNotifications::onActionInvoked(uint id, const QString& actionKey) {
    // An id that is not in the table is ignored, as is any action other than the default one.
    const auto it = m_pageOfNotice.constFind(id);
    if (it == m_pageOfNotice.constEnd() || actionKey != DefaultAction)
        return;
    emit activated(it.value());
}

void DesktopNotifications::onNotificationClosed(uint id, uint /*reason*/) {
    m_pageOfNotice.remove(id);
}

} // namespace brevlan
