// The channel list page: the request menu under the "Список каналов" button,
// the list of the last listing (rows drawn with their formatting codes and
// wrapped to the list's width), the hint on click and joining from a row.
#include "chat/MainWindow.h"

#include "chat/ChannelListView.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/Formatting.h"

#include <QBoxLayout>
#include <QCursor>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <exception>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

QString coloured(int colour, const QString& text) {
    return IrcColorCode + QString::number(colour) + text;
}

QString notConnectedLine() {
    return coloured(4, QStringLiteral("Вы не подключены к IRC серверу"));
}

} // namespace

void MainWindow::bindChannelListEvents() {
    Channels_ListBox = new ChannelListView(channelListPage);
    Channels_ListBox->setObjectName(QStringLiteral("Channels_ListBox"));
    Channels_ListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    if (auto* layout = qobject_cast<QBoxLayout*>(channelListPage->layout()))
        layout->addWidget(Channels_ListBox, 1);
    connect(Channels_ListBox, &QAbstractItemView::clicked, this,
            [this] { Channels_ListBoxClick(); });
    connect(Channels_ListBox, &QAbstractItemView::doubleClicked, this,
            [this] { Go_To_ChannelClick(); });
    connect(
        Channels_ListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            Irc_Channels_ListBox_PopupMenu->popup(Channels_ListBox->viewport()->mapToGlobal(pos));
        });

    Go_To_Channel = Irc_Channels_ListBox_PopupMenu->addAction(QStringLiteral("Зайти в канал"));
    Go_To_Channel->setObjectName(QStringLiteral("Go_To_Channel"));
    connect(Go_To_Channel, &QAction::triggered, this, [this] { Go_To_ChannelClick(); });

    struct ListItem {
        QAction** action;
        const char* name;
        const char* caption;
        void (MainWindow::*handler)();
    };
    const ListItem items[] = {
        {&Irc_List_100_PopupMenu, "Irc_List_100_PopupMenu", ">100 пользователей",
         &MainWindow::Irc_List_100_PopupMenuClick},
        {&Irc_List_50_PopupMenu, "Irc_List_50_PopupMenu", ">50   пользователей",
         &MainWindow::Irc_List_50_PopupMenuClick},
        {&Irc_List_All_PopupMenu, "Irc_List_All_PopupMenu", "Все каналы",
         &MainWindow::Irc_List_All_PopupMenuClick},
    };
    for (const ListItem& item : items) {
        QAction* action = Irc_List_PopupMenu->addAction(QString::fromUtf8(item.caption));
        action->setObjectName(QLatin1String(item.name));
        connect(action, &QAction::triggered, this,
                [this, handler = item.handler] { (this->*handler)(); });
        *item.action = action;
    }
    connect(Irc_Channels_SpeedButton, &QToolButton::clicked, this,
            [this] { Irc_Channels_SpeedButtonClick(); });
}

void MainWindow::channelListClear() {
    Channels_ListBox->rows()->clear();
}

void MainWindow::channelListAdd(const QString& row) {
    Channels_ListBox->rows()->add(row);
}

// The "Список каналов" button: the request menu, once connected.
void MainWindow::Irc_Channels_SpeedButtonClick() {
    if (!isConnected()) {
        addActiveLine(notConnectedLine());
        return;
    }
    Irc_List_PopupMenu->popup(QCursor::pos());
}

// A listing request: the channel list page is selected (its tab appears with
// the listing's first reply) and the request goes to the server.
void MainWindow::requestChannelList(const std::string& line) {
    if (!isConnected()) {
        addActiveLine(notConnectedLine());
        return;
    }
    Irc_PageControl->setCurrentIndex(pageIndex(channelListPage));
    send(line);
}

void MainWindow::Irc_List_100_PopupMenuClick() {
    requestChannelList(brevlan::irc::list(">100"));
}
void MainWindow::Irc_List_50_PopupMenuClick() {
    requestChannelList(brevlan::irc::list(">50"));
}
void MainWindow::Irc_List_All_PopupMenuClick() {
    requestChannelList(brevlan::irc::list());
}

// Click on a row: the list's hint shows the row as plain text.
void MainWindow::Channels_ListBoxClick() {
    const int row = Channels_ListBox->selectedRow();
    if (row >= 0)
        Channels_ListBox->setToolTip(stripFormatting(Channels_ListBox->rows()->row(row)));
}

// Double click on a row and "Зайти в канал": joins the row's channel.
void MainWindow::Go_To_ChannelClick() {
    const int row = Channels_ListBox->selectedRow();
    if (row < 0)
        return;
    const QString text = Channels_ListBox->rows()->row(row);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString channel = blank < 0 ? text : text.left(blank);
    try {
        IdIRC->joinChannel(toUtf8(channel));
    } catch (const std::exception& e) {
        addActiveLine(coloured(4, fromUtf8(e.what())));
    }
}
