// The pop-up notices through the desktop's notification service, when the
// user chose so and a service runs: the notice's action brings the window up
// on the notice's page, and a page the user is looking at (the window active,
// the page shown) gets no notice at all.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class PageSet;

namespace brevlan {
class DesktopNotifications;
struct ClientSettings;
} // namespace brevlan

class DesktopNotices : public QObject {
    Q_OBJECT
public:
    // bringToFront shows, raises and activates the window.
    DesktopNotices(std::unique_ptr<brevlan::DesktopNotifications> service,
                   const brevlan::ClientSettings& settings, PageSet& pages,
                   std::function<void()> bringToFront, QObject* parent = nullptr);
    ~DesktopNotices() override;

    // A notice of the alerts: true when it was taken (shown through the
    // service, or dropped because its page is in view), false when the own
    // pop-up should show it.
    bool route(const QString& title, const QString& text, const QString& conversation);

    // The notice's action: the window comes up on the conversation's page.
    void openConversation(const QString& conversation);

private:
    std::unique_ptr<brevlan::DesktopNotifications> m_service;
    const brevlan::ClientSettings& m_settings;
    PageSet& m_pages;
    std::function<void()> m_bringToFront;
};
