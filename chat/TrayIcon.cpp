#include "chat/TrayIcon.h"

#include "chat/PageSet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSystemTrayIcon>
#include <QWidget>

TrayIcon::TrayIcon(QWidget* window, PageSet& pages, QObject* parent)
    : QObject(parent), m_window(window), m_pages(pages) {
    window->installEventFilter(this);
    connect(&pages, &PageSet::pageShown, this, [this] { activePageSeen(); });
    connect(&pages, &PageSet::pageDestroying, this,
            [this](ConversationPage* page) { forget(page->caption()); });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(
        QIcon::fromTheme(QStringLiteral("brevlan-irc"), window->windowIcon()), this);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    toggleWindow();
            });
    refresh();
    m_icon->show();
}

void TrayIcon::add(const QString& conversation, UnreadMessages::Kind kind) {
    if (m_pages.isInView(conversation))
        return;
    m_unread.add(conversation, kind);
    refresh();
}

void TrayIcon::forget(const QString& conversation) {
    m_unread.clear(conversation);
    refresh();
}

void TrayIcon::activePageSeen() {
    const QString caption = m_pages.activeCaption();
    if (m_pages.isInView(caption))
        forget(caption);
}

void TrayIcon::toggleWindow() {
    if (m_window->isVisible() && !m_window->isMinimized()) {
        m_window->hide();
        return;
    }
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowActivate)
        activePageSeen();
    return QObject::eventFilter(watched, event);
}

void TrayIcon::refresh() {
    if (m_icon)
        m_icon->setToolTip(m_unread.toolTip(QCoreApplication::applicationName()));
}
