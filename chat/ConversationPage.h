// One page of the main window's page control: the server page, the channel
// list page, a channel page or a private page. The page builds and owns its
// controls (view, input line, nick list, splitter), named after the page
// (page name + "_Edit", "_IRCMemo", ...), and keeps its caption and picture,
// which the page set shows on its tab.
#pragma once

#include "view/RecentSpeakers.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QSplitter;
class MessageView;
class NickListView;
class TopicBar;

// The pictures of the page tabs (indexes into the 19 tab pictures).
enum class PagePicture {
    Server = 2,
    ChannelList = 3,
    Channel = 4,
    ChannelUnseen = 5, // a channel message arrived while the page was not shown
    PrivateUnseen = 6, // a private message arrived while the page was not shown
    Private = 7,
    PartnerQuit = 16, // the partner of a private page left IRC
};

class ConversationPage : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Server, ChannelList, Channel, Private };

    // Builds the controls of a page of kind: name is its object name
    // ("Irc_Server", "Channels", "TabSheet<n>"); smileys are the pictures of a
    // conversation view; width is the window's width (input line, nick list).
    ConversationPage(Kind kind, const QString& name, const QString& caption, PagePicture picture,
                     const QList<QImage>& smileys, int width);

    Kind kind() const { return m_kind; }
    bool isConversation() const { return m_kind == Kind::Channel || m_kind == Kind::Private; }

    // The caption as the program holds it (the tab shows it unaltered); change
    // it only through PageSet::setCaption, which keeps the look-up in step.
    const QString& caption() const { return m_caption; }
    // The tab picture; change it through PageSet::setPicture.
    PagePicture picture() const { return m_picture; }

    // The page's controls; null where the kind of page has none.
    QWidget* panel() const { return m_panel; }
    // The input line (made now if the page has none yet); null on the
    // channel list page.
    QLineEdit* edit();
    // The input line if it has been made; null otherwise.
    QLineEdit* editIfMade() const { return m_edit; }
    NickListView* nickList() const { return m_nickList; }
    QSplitter* splitter() const { return m_splitter; }
    MessageView* memo() const { return m_memo; }
    // The channel's topic above its view (channel pages only).
    TopicBar* topicBar() const { return m_topicBar; }

    // The channel list page's list goes below its view, under the bar that
    // searches and sorts it.
    void addListView(QWidget* bar, QWidget* list);
    // Who spoke here lately (Tab completion offers them first).
    brevlan::RecentSpeakers& speakers() { return m_speakers; }
    const brevlan::RecentSpeakers& speakers() const { return m_speakers; }
    // The input line follows the window's width.
    void setInputWidth(int width);

signals:
    // The page's input line was made (first shown, or asked for by edit()).
    void editMade(QLineEdit* edit);
    // A mouse button was released over the view or the nick list.
    void released();
    // The view of a channel page was double-clicked.
    void viewDoubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class PageSet;
    void buildInputPanel();
    void buildEdit();
    MessageView* buildView(const char* suffix, QWidget* parent);

    Kind m_kind;
    QString m_caption;
    QString m_upperCaption;
    PagePicture m_picture;
    int m_inputWidth;
    QWidget* m_panel = nullptr;
    QLineEdit* m_edit = nullptr;
    NickListView* m_nickList = nullptr;
    QSplitter* m_splitter = nullptr;
    MessageView* m_memo = nullptr;
    TopicBar* m_topicBar = nullptr;
    brevlan::RecentSpeakers m_speakers;
};
