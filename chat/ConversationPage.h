// One page of the main window's page control: the server page, the channel
// list page, a channel page or a private page. The page keeps its caption and
// picture index (the tab shows them) and pointers to its own controls, which
// are also found by object name (page name + "_Edit", "_IRCMemo", ...).
#pragma once

#include "view/RecentSpeakers.h"

#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QSplitter;
class MessageView;

class ConversationPage : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Server, ChannelList, Channel, Private };

    ConversationPage(Kind kind, const QString& name, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isConversation() const { return m_kind == Kind::Channel || m_kind == Kind::Private; }

    // The caption as the program holds it (the tab shows it unaltered); change
    // it only through MainWindow::setPageCaption, which keeps the look-up in step.
    const QString& caption() const { return m_caption; }
    // The picture index into the main window's ImageList; change it through
    // MainWindow::setPageImageIndex.
    int imageIndex() const { return m_imageIndex; }

    // The page's controls; null where the kind of page has none.
    QWidget* panel() const { return m_panel; }
    QLineEdit* edit() const { return m_edit; }
    QListWidget* nickList() const { return m_nickList; }
    QSplitter* splitter() const { return m_splitter; }
    MessageView* memo() const { return m_memo; }

    // Who spoke here lately (Tab completion offers them first).
    brevlan::RecentSpeakers& speakers() { return m_speakers; }
    const brevlan::RecentSpeakers& speakers() const { return m_speakers; }

private:
    friend class MainWindow;
    Kind m_kind;
    QString m_caption;
    QString m_upperCaption;
    int m_imageIndex = -1;
    QWidget* m_panel = nullptr;
    QLineEdit* m_edit = nullptr;
    QListWidget* m_nickList = nullptr;
    QSplitter* m_splitter = nullptr;
    MessageView* m_memo = nullptr;
    brevlan::RecentSpeakers m_speakers;
};
