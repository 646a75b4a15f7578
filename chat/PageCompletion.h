// What Tab completes from on one page of the main window: the page's nick
// list, its recent speakers, the captions of the open channel pages and the
// slash commands the input line knows or sends on.
#pragma once

#include "view/CompletionSource.h"

class MainWindow;
class ConversationPage;

class PageCompletion : public brevlan::CompletionSource {
public:
    PageCompletion(const MainWindow& window, const ConversationPage& page);

    QStringList nicks() const override;
    QStringList recentSpeakers() const override;
    QStringList channels() const override;
    QStringList commands() const override;

private:
    const MainWindow& m_window;
    const ConversationPage& m_page;
};
