/*
 * Runs the channel list: asking the server for it, showing its rows and joining a channel from it.
 * The button opens a menu of requests, and the chosen one goes out through requestList().
 * startListing() then prepares the page and empties the old rows, and addRow() adds the new ones
 * one at a time. A click, a double click or the row menu acts on whichever row is selected in
 * m_list.
 */
#include "chat/ChannelListController.h"

#include "chat/ChannelListView.h"
#include "chat/DisplayLine.h"
#include "chat/PageSet.h"
#include "chat/ServerLink.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QCursor>
#include <QMenu>
#include <QToolButton>
#include <exception>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

QString notConnectedLine() {
    return coloured(LineColour::Warning, QStringLiteral("Вы не подключены к IRC серверу"));
}

} // namespace

ChannelListController::ChannelListController(QWidget* window, PageSet& pages, IrcSession& engine,
                                             ServerLink& sender, QToolButton* channelsButton)
    : m_pages(pages), m_engine(engine), m_sender(sender),
      m_list(new ChannelListView(pages.channelListPage())), m_rowMenu(new QMenu(window)),
      m_requestMenu(new QMenu(window)) {
    // The menus are children of the window and the list was created on its page, so Qt deletes
    // them with their parents.
    m_rowMenu->setObjectName(QStringLiteral("Irc_Channels_ListBox_PopupMenu"));
    m_requestMenu->setObjectName(QStringLiteral("Irc_List_PopupMenu"));

    m_list->setObjectName(QStringLiteral("Channels_ListBox"));
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    pages.channelListPage()->addListView(m_list);
    connect(m_list, &QAbstractItemView::clicked, this, &ChannelListController::showRowHint);
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            &ChannelListController::joinSelectedChannel);
    // A scrolling view reports this position relative to its viewport, so the viewport has to
    // translate it to the screen.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_rowMenu->popup(m_list->viewport()->mapToGlobal(pos)); });

    QAction* join = m_rowMenu->addAction(QStringLiteral("Зайти в канал"));
    join->setObjectName(QStringLiteral("Go_To_Channel"));
    connect(join, &QAction::triggered, this, &ChannelListController::joinSelectedChannel);

    const struct {
        const char* name;
        const char* caption;
        const char* filter;
    } requests[] = {
        {"Irc_List_100_PopupMenu", ">100 пользователей", ">100"},
        {"Irc_List_50_PopupMenu", ">50   пользователей", ">50"},
        {"Irc_List_All_PopupMenu", "Все каналы", ""},
    };
    for (const auto& request : requests) {
        QAction* action = m_requestMenu->addAction(QString::fromUtf8(request.caption));
        action->setObjectName(QLatin1String(request.name));
        // The capture copies the pointer to the string literal, which lives as long as the
        // program. Capturing request by reference would leave it dangling once the constructor's
        // local array is gone.
        connect(action, &QAction::triggered, this,
                [this, filter = request.filter] { requestList(brevlan::irc::list(filter)); });
    }
    connect(channelsButton, &QToolButton::clicked, this, &ChannelListController::openRequestMenu);
}

void ChannelListController::startListing() {
    ConversationPage* page = m_pages.channelListPage();
    // The page is brought to the front only when its tab was hidden; if the tab is already
    // visible, the user stays on the current page. The rows are cleared in both cases, so two
    // listings do not mix.
    if (!m_pages.isTabVisible(page)) {
        m_pages.setTabVisible(page, true);
        page->memo()->clear();
        m_pages.selectPage(page);
    }
    m_list->rows()->clear();
}

void ChannelListController::addRow(const QString& row) {
    m_list->rows()->add(row);
}

void ChannelListController::openRequestMenu() {
    if (!m_sender.isConnected()) {
        addLine(m_pages.activeView(), notConnectedLine());
        return;
    }
    m_requestMenu->popup(QCursor::pos());
}

void ChannelListController::requestList(const std::string& line) {
    // Checked again although openRequestMenu() did so, because the connection can drop while the
    // menu is open.
    if (!m_sender.isConnected()) {
        addLine(m_pages.activeView(), notConnectedLine());
        return;
    }
    m_pages.selectPage(m_pages.channelListPage());
    m_sender.send(line);
}

void ChannelListController::showRowHint() {
    const int row = m_list->selectedRow();
    // A negative index is taken as no selection, and the tool tip then keeps its last text.
    if (row >= 0)
        m_list->setToolTip(stripFormatting(m_list->rows()->row(row)));
}

void ChannelListController::joinSelectedChannel() {
    const int row = m_list->selectedRow();
    if (row < 0)
        return;
    const QString text = m_list->rows()->row(row);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // The channel name is the text before the first blank: "#chat 25 topic" gives "#chat", and a
    // row without a blank is used whole.
    const QString channel = blank < 0 ? text : text.left(blank);
    // This runs as a slot, and Qt does not support exceptions passing through its signal and event
    // handling, so an error is shown as a warning line in the active view instead.
    try {
        m_engine.joinChannel(toUtf8(channel));
    } catch (const std::exception& e) {
        addLine(m_pages.activeView(), coloured(LineColour::Warning, fromUtf8(e.what())));
    }
}
