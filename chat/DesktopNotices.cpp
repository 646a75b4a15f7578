/*
 * Passes pop-up notices to the desktop's notification service and, when one is activated, uses the
 * conversation name sent along with it to find the page to show.
 */
#include "chat/DesktopNotices.h"

#include "chat/PageSet.h"
#include "platform/DesktopNotifications.h"
#include "tools/ClientSettings.h"

DesktopNotices::DesktopNotices(std::unique_ptr<brevlan::DesktopNotifications> service,
                               const brevlan::ClientSettings& settings, PageSet& pages,
                               std::function<void()> bringToFront, QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_settings(settings), m_pages(pages),
      m_bringToFront(std::move(bringToFront)) {
    connect(m_service.get(), &brevlan::DesktopNotifications::activated, this,
            &DesktopNotices::openConversation);
}

DesktopNotices::~DesktopNotices() = default;

bool DesktopNotices::route(const QString& title, const QString& text, const QString& conversation) {
    // Both conditions are read for each notice, so a changed option counts from the next one.
    if (!m_settings.desktopNotifications || !m_service->isAvailable())
        return false;
    if (!m_pages.isInView(conversation))
        m_service->notify(title, text, conversation);
    return true;
}

void DesktopNotices::openConversation(const QString& conversation) {
    if (m_bringToFront)
        m_bringToFront();
    // The page may have been closed since the notice appeared; the window then comes up with its
    // active page unchanged.
    if (ConversationPage* page = m_pages.findPage(conversation))
        m_pages.setActivePage(page);
}
