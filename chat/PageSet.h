// The main window's pages: the page control ("Irc_PageControl") with the
// server page and the channel list page, and the conversation pages opened
// later. The set creates the pages, keeps the caption look-up (upper-cased
// caption -> pages, in page order), shows captions and pictures on the tabs
// and destroys closed pages once the handler that closed them has returned.
// A page's unread marker is set where the user stopped reading it: when
// another page is shown, and when the window is left or minimized.
#pragma once

#include "chat/ConversationPage.h"
#include "view/ViewSettings.h"
#include "view/WrappingTabWidget.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

class MessageView;

class PageSet : public QObject {
    Q_OBJECT
public:
    // Builds the page control as a child of window, with the two fixed pages;
    // smileys are the pictures of the conversation views.
    PageSet(QWidget* window, QList<QImage> smileys);
    // Pages closed while one of their own controls was busy wait for the
    // event loop to delete them; nothing of them outlives the set.
    ~PageSet() override;

    QTabWidget* control() const { return m_control; }
    // The tabs of the page control, in as many rows as the window's width needs.
    WrappingTabBar* tabBar() const { return m_control->wrappingTabBar(); }
    ConversationPage* serverPage() const { return m_serverPage; }
    ConversationPage* channelListPage() const { return m_channelListPage; }

    // Pages in the page control's order (hidden tabs included).
    int count() const;
    ConversationPage* page(int index) const;
    int indexOf(const ConversationPage* page) const;
    ConversationPage* activePage() const;
    // Shows the page's tab and makes it the current page.
    void setActivePage(ConversationPage* page);
    // Makes the page current as the page control does, its tab left as it is.
    void selectPage(ConversationPage* page);
    bool isTabVisible(const ConversationPage* page) const;
    void setTabVisible(ConversationPage* page, bool visible);

    // Every page whose caption equals name when both are upper-cased, in page
    // order. Cheap: a hash look-up.
    QVector<ConversationPage*> pagesByCaption(const QString& name) const;
    // The first such page, or null.
    ConversationPage* findPage(const QString& name) const;
    // Every page whose caption equals caption exactly (user commands).
    QVector<ConversationPage*> pagesByExactCaption(const QString& caption) const;
    // The page with that object name ("TabSheet<n>"), or null.
    ConversationPage* pageByName(const QString& name) const;

    // Changes a page's caption (the tab shows it as it stands, "&" included)
    // and keeps the look-up in step.
    void setCaption(ConversationPage* page, const QString& caption);
    void setPicture(ConversationPage* page, PagePicture picture);

    MessageView* serverView() const;
    MessageView* activeView() const;
    // The active page's input line, or null.
    QLineEdit* activeInputLine() const;
    QString activeCaption() const;
    // Whether the user is looking at conversation's page: it is the active
    // page (caption compared as IRC compares names) and the window is active.
    bool isInView(const QString& conversation) const;

    // A new channel page at the end, not made active.
    ConversationPage* createChannelPage(const QString& channel);
    // A new private page for nick (a leading "я" becomes "Я"), not made
    // active; when author and text are both non-empty its view gets the first
    // line "<author> text". Null for an empty nick.
    ConversationPage* createPrivatePage(const QString& nick, PagePicture picture,
                                        const QString& author = {}, const QString& text = {});
    // Removes a conversation page with its controls. The page leaves the page
    // control at once and is deleted after the running handler returns.
    void destroyPage(ConversationPage* page);

    // The window's width, followed by every input line.
    void setInputWidth(int width);

    // How the views show lines: applied to every page, now and when made.
    void setViewSettings(const brevlan::ViewSettings& settings);
    const brevlan::ViewSettings& viewSettings() const { return m_viewSettings; }
    // The display line of a chat message, the nick in its colour when the
    // settings say so.
    QString messageLine(const QString& nick, const QString& text) const;

    // Emits pageCreated for the server page, once everything that binds
    // input lines has connected.
    void announceServerPage() { emit pageCreated(m_serverPage); }

    // The 19 tab pictures, indexed by PagePicture.
    const QVector<QIcon>& tabIcons() const { return m_icons; }

protected:
    // The window losing the keyboard to another program, or being
    // minimized, marks where the user stopped reading the active page.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A page with an input line was created (the server page is announced by
    // announceServerPage, then every conversation page).
    void pageCreated(ConversationPage* page);
    // A conversation page is about to be destroyed.
    void pageDestroying(ConversationPage* page);
    // The current page changed; left is the page shown before (null when it
    // was destroyed).
    void pageShown(ConversationPage* shown, ConversationPage* left);

private:
    ConversationPage* addPage(ConversationPage* page);
    void addToIndex(ConversationPage* page);
    void removeFromIndex(ConversationPage* page);
    void setTabText(int index, const QString& caption);
    void currentChanged(int index);
    void markActivePageRead();

    WrappingTabWidget* m_control;
    QList<QImage> m_smileys;
    brevlan::ViewSettings m_viewSettings;
    QVector<QIcon> m_icons;
    ConversationPage* m_serverPage;
    ConversationPage* m_channelListPage;
    int m_inputWidth;
    // Page counter for "TabSheet" + number; never reused.
    int m_pageCounter = 10;
    QHash<QString, QVector<ConversationPage*>> m_byCaption;
    QPointer<ConversationPage> m_shownPage;
    QList<QPointer<ConversationPage>> m_closedPages;
};
