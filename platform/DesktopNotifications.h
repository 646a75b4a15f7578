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
    // Uses the given bus (tests pass a private one); the session bus by default.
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

    QDBusConnection m_bus;
    bool m_capabilitiesKnown = false;
    bool m_bodyIsMarkup = false;
    QList<PendingNotice> m_waiting;      // notices asked for before the capabilities came
    QHash<uint, QString> m_pageOfNotice; // shown notices, until closed
};

} // namespace brevlan
