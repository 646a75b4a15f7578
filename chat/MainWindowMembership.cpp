// The main window's handlers of channel membership events: joins, parts,
// quits, kicks, nick changes, names and modes. They write status lines on the
// pages; every channel page's nick list follows the engine's record of the
// channel (its change notifications and the end of each names reply).
#include "chat/MainWindow.h"

#include "bot/BotRules.h"
#include "bot/BotWindow.h"
#include "chat/DisplayLine.h"
#include "chat/NickList.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/Alerts.h"
#include "view/MessageView.h"

#include <QLineEdit>
#include <QListWidget>

using brevlan::fromUtf8;

namespace {

QString nickOf(const IrcUser* user) {
    return user ? fromUtf8(user->nick) : QString();
}
QString addressOf(const IrcUser* user) {
    return user ? fromUtf8(user->address) : QString();
}
QString reasonOf(const IrcUser* user) {
    return user ? fromUtf8(user->lastReason) : QString();
}
QString nameOf(const IrcChannel* channel) {
    return channel ? fromUtf8(channel->name) : QString();
}

} // namespace

void MainWindow::bindMembershipEvents() {
    IdIRC->onJoin = [this](IrcSession* s, IrcUser* u, IrcChannel* c) { IdIRCJoin(s, u, c); };
    IdIRC->onPart = [this](IrcSession* s, IrcUser* u, IrcChannel* c) { IdIRCPart(s, u, c); };
    IdIRC->onQuit = [this](IrcSession* s, IrcUser* u) { IdIRCQuit(s, u); };
    IdIRC->onKick = [this](IrcSession* s, IrcUser* u, IrcUser* v, IrcChannel* c) {
        IdIRCKick(s, u, v, c);
    };
    IdIRC->onKicked = [this](IrcSession* s, IrcUser* u, IrcChannel* c) { IdIRCKicked(s, u, c); };
    IdIRC->onNickChange = [this](IrcSession* s, IrcUser* u, const std::string& n) {
        IdIRCNickChange(s, u, n);
    };
    IdIRC->onNickChanged = [this](IrcSession* s, const std::string& old) {
        IdIRCNickChanged(s, old);
    };
    IdIRC->onNames = [this](IrcSession* s, IrcUserList* u, IrcChannel* c) { IdIRCNames(s, u, c); };
    IdIRC->onChannelMode = [this](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& name,
                                  const std::string& modes) {
        IdIRCChannelMode(s, u, c, name, modes);
    };
    IdIRC->onUserMode = [this](IrcSession* s, const std::string& modes) {
        IdIRCUserMode(s, modes);
    };
    IdIRC->onChannelUpdate = [this](IrcChannel* c, ChannelUpdateType type, IrcUser* u, int info) {
        IdIRCChannelUpdate(c, type, u, info);
    };
}

// A change of a channel's record: the nick lists of its pages follow it.
void MainWindow::IdIRCChannelUpdate(IrcChannel* channel, ChannelUpdateType type, IrcUser* user,
                                    int info) {
    if (!channel)
        return;
    for (ConversationPage* p : pagesByCaption(nameOf(channel)))
        if (NickList* list = nickListOf(p))
            list->channelUpdated(*channel, type, user, info, IdIRC->serverFeatures());
}

// The pages of the channels whose name list holds nick (before the engine
// takes it off or renames it).
QVector<ConversationPage*> MainWindow::channelPagesListing(const std::string& nick) const {
    QVector<ConversationPage*> out;
    for (int i = 0; i < pageCount(); ++i) {
        ConversationPage* p = page(i);
        if (!nickListOf(p))
            continue;
        const IrcChannel* c = IdIRC->channels().findChannel(p->caption().toStdString());
        if (c && c->indexOfMember(nick) >= 0)
            out.append(p);
    }
    return out;
}

NickList* MainWindow::nickListOf(ConversationPage* page) const {
    return page && page->kind() == ConversationPage::Kind::Channel ? NickList::of(page->nickList())
                                                                   : nullptr;
}

void MainWindow::markPartnerPresent(const QString& nick) {
    // A private page whose partner is back (or took that nick): present, but an
    // unseen message keeps its mark.
    for (ConversationPage* p : pagesByCaption(nick))
        if (p->imageIndex() != 6)
            setPageImageIndex(p, 7);
}

// Another user joined a channel: the join line, the bot's operator and voice
// rules, the join sound.
void MainWindow::IdIRCJoin(IrcSession*, IrcUser* AUser, IrcChannel* AChannel) {
    const QString nick = nickOf(AUser);
    const QString channel = nameOf(AChannel);
    if (!AChannel || nick.isEmpty())
        return;
    const bool show = m_clientSettings.showJoin;
    const bool sound = m_clientSettings.soundJoin;
    for (ConversationPage* p : pagesByCaption(channel)) {
        if (show)
            addLine(p->memo(),
                    coloured(3, QStringLiteral("* ") + nick + QStringLiteral(" Заходит (") +
                                    addressOf(AUser) + QLatin1Char(')')));
        bot().IrcBotOp(nick, channel);
        bot().IrcBotVoice(nick, channel);
        if (sound && alerts)
            alerts->playEventSound(QStringLiteral("join"));
    }
    markPartnerPresent(nick);
}

// Another user left a channel: the part line, the part sound.
void MainWindow::IdIRCPart(IrcSession*, IrcUser* AUser, IrcChannel* AChannel) {
    const QString nick = nickOf(AUser);
    if (!AChannel || nick.isEmpty())
        return;
    const bool show = m_clientSettings.showPart;
    const bool sound = m_clientSettings.soundPart;
    for (ConversationPage* p : pagesByCaption(nameOf(AChannel))) {
        if (show)
            addLine(p->memo(),
                    coloured(3, QStringLiteral("* ") + nick + QStringLiteral(" Вышел (") +
                                    addressOf(AUser) + QLatin1Char(')')));
        if (sound && alerts)
            alerts->playEventSound(QStringLiteral("part"));
    }
}

// A user quit IRC: the quit line on every channel page that lists him (the
// engine then takes him off), and on the private page with him, which shows
// picture 16.
void MainWindow::IdIRCQuit(IrcSession*, IrcUser* AUser) {
    const QString nick = nickOf(AUser);
    if (nick.isEmpty())
        return;
    const bool show = m_clientSettings.showQuit;
    const QString line =
        coloured(2, QStringLiteral("* ") + nick + QStringLiteral(" Отключился (") +
                        addressOf(AUser) + QStringLiteral(") - ") + reasonOf(AUser));
    if (show)
        for (ConversationPage* p : channelPagesListing(AUser->nick))
            addLine(p->memo(), line);
    for (ConversationPage* p : pagesByCaption(nick)) {
        if (p->kind() != ConversationPage::Kind::Private)
            continue;
        if (show)
            addLine(p->memo(), line);
        setPageImageIndex(p, 16);
    }
}

// Another user was kicked: the kick line.
void MainWindow::IdIRCKick(IrcSession*, IrcUser* AUser, IrcUser* AVictim, IrcChannel* AChannel) {
    const QString victim = nickOf(AVictim);
    if (!AChannel)
        return;
    const QString line =
        coloured(3, QStringLiteral("* ") + nickOf(AUser) + QStringLiteral(" кикнул пользователя ") +
                        victim + QStringLiteral(" (") + addressOf(AVictim) +
                        QStringLiteral(") - ") + reasonOf(AUser));
    for (ConversationPage* p : pagesByCaption(nameOf(AChannel)))
        addLine(p->memo(), line);
}

// The user was kicked: the kicked line, and the join sent again at once when
// the settings ask for it. The page and its list stay; the names reply after
// the new join refills the list.
void MainWindow::IdIRCKicked(IrcSession*, IrcUser* AUser, IrcChannel* AChannel) {
    if (!AChannel)
        return;
    const QString channel = nameOf(AChannel);
    const QVector<ConversationPage*> pages = pagesByCaption(channel);
    const bool rejoin = m_clientSettings.rejoinAfterKick;
    for (ConversationPage* p : pages) {
        addLine(p->memo(),
                coloured(3, QStringLiteral("* ") + nickOf(AUser) + QStringLiteral(" (") +
                                addressOf(AUser) + QStringLiteral(") Вас кикнул с канала ") +
                                channel + QStringLiteral(" - ") + reasonOf(AUser)));
        if (!rejoin)
            continue;
        try {
            IdIRC->joinChannel(AChannel->name);
            addLine(p->memo(), coloured(4, QStringLiteral("* Перезаход на канал ") + channel));
        } catch (const std::exception& e) {
            addLine(p->memo(), coloured(4, fromUtf8(e.what())));
        }
    }
}

// Another user changed nick: a private page with him follows the new nick;
// every channel page that lists him gets a line.
void MainWindow::IdIRCNickChange(IrcSession*, IrcUser* AUser, const std::string& ANewNick) {
    const QString oldNick = nickOf(AUser);
    const QString newNick = fromUtf8(ANewNick);
    if (oldNick.isEmpty() || newNick.isEmpty())
        return;
    const bool show = m_clientSettings.showNick;
    const QString line =
        coloured(3, QStringLiteral("* ") + oldNick + QStringLiteral(" меняет ник на ") + newNick);
    for (ConversationPage* p : pagesByCaption(oldNick))
        if (p->kind() == ConversationPage::Kind::Private)
            setPageCaption(p, newNick);
    for (int i = 0; i < pageCount(); ++i)
        page(i)->speakers().rename(oldNick, newNick);
    if (show)
        for (ConversationPage* p : channelPagesListing(AUser->nick))
            addLine(p->memo(), line);
    markPartnerPresent(newNick);
}

// The server confirmed the user's own new nick: the nick field shows it and
// every channel page that lists the old one gets a line.
void MainWindow::IdIRCNickChanged(IrcSession*, const std::string& AOldNick) {
    const QString oldNick = fromUtf8(AOldNick);
    const QString current = fromUtf8(IdIRC->activeNick());
    Irc_Nik_Edit->setText(current);
    const QString line = coloured(3, QStringLiteral("* Ваш новый ник ") + current);
    for (ConversationPage* p : channelPagesListing(AOldNick))
        addLine(p->memo(), line);
}

// The end of a names reply: the channel's list is filled anew from the
// channel's name list, each member with the prefix of its highest status.
void MainWindow::IdIRCNames(IrcSession*, IrcUserList*, IrcChannel* AChannel) {
    if (!AChannel)
        return;
    const QVector<ConversationPage*> pages = pagesByCaption(nameOf(AChannel));
    if (pages.isEmpty())
        return;
    for (ConversationPage* p : pages)
        if (NickList* list = nickListOf(p))
            list->showChannel(*AChannel, IdIRC->serverFeatures());
}

// A channel mode change (or the reply to a mode query): the mode line. The
// engine applies the status changes, which the nick lists follow.
void MainWindow::IdIRCChannelMode(IrcSession*, IrcUser* AUser, IrcChannel* AChannel,
                                  const std::string&, const std::string& AModes) {
    if (!AChannel)
        return;
    const QString modes = fromUtf8(AModes);
    const QVector<ConversationPage*> pages = pagesByCaption(nameOf(AChannel));
    if (!AUser) {
        for (ConversationPage* p : pages)
            addLine(p->memo(), coloured(3, QStringLiteral("* Режим канала: ") + modes));
        return;
    }
    const QString line = coloured(3, QStringLiteral("* ") + nickOf(AUser) +
                                         QStringLiteral(" меняет режим: ") + modes);
    for (ConversationPage* p : pages)
        addLine(p->memo(), line);
}

// The user's own user mode changed: a line on the active page.
void MainWindow::IdIRCUserMode(IrcSession*, const std::string& AModes) {
    addLine(activeMemo(), coloured(3, QStringLiteral("* Ваш пользовательский статус изменен на ") +
                                          fromUtf8(AModes)));
}
