// Notices through the desktop's own notification service
// (org.freedesktop.Notifications on the session bus), offered beside the
// program's own pop-up notices. Each notice carries a default action; when
// the user clicks it, activated() names the page the notice was about.
#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

namespace brevlan {

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // Uses the given bus (tests pass a private one); by default the session
    // bus, joined when a notice is first asked for.
    explicit DesktopNotifications(QObject* parent = nullptr);
    DesktopNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // True when a notification service runs on the bus.
    bool isAvailable() const;

    // Shows title and text; pageName is handed back by activated().
    void notify(const QString& title, const QString& text, const QString& pageName);

signals:
    void activated(const QString& pageName);

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct PendingNotice {
        QString title, text, pageName;
    };
    void send(const PendingNotice& notice);
    // Joins the session bus when that is still to be done.
    void joinBus() const;
    // Listens for the service's signals and asks for its capabilities.
    void listen();

    QDBusConnection m_bus;
    mutable bool m_joinSessionBus = false;
    bool m_capabilitiesKnown = false;
    bool m_bodyIsMarkup = false;
    QList<PendingNotice> m_waiting;      // notices asked for before the capabilities came
    QHash<uint, QString> m_pageOfNotice; // shown notices, until closed
};

} // namespace brevlan
