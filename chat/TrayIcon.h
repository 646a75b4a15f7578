// The icon in the desktop's tray, where the desktop has one: its tip shows
// the unread private messages and mentions, and a click hides or shows the
// main window. The counts are kept even without a tray.
#pragma once

#include "chat/UnreadMessages.h"

#include <QObject>
#include <QString>

class PageSet;
class QSystemTrayIcon;
class QWidget;

class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(QWidget* window, PageSet& pages, QObject* parent = nullptr);

    // A private message or a mention on conversation: counted unless the
    // user is looking at its page.
    void add(const QString& conversation, UnreadMessages::Kind kind);
    // The page of conversation is gone.
    void forget(const QString& conversation);
    // The active page was looked at (shown while the window is active).
    void activePageSeen();

    // Hides the window, or brings it back shown, raised and active.
    void toggleWindow();

    const UnreadMessages& unread() const { return m_unread; }
    // The tray's icon; null where the desktop has no tray.
    QSystemTrayIcon* icon() const { return m_icon; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QWidget* m_window;
    PageSet& m_pages;
    UnreadMessages m_unread;
    QSystemTrayIcon* m_icon = nullptr;
};
