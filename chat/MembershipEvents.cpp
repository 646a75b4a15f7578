#include "chat/MembershipEvents.h"

#include "bot/BotRules.h"
#include "chat/ConversationLogs.h"
#include "chat/DisplayLine.h"
#include "chat/EventText.h"
#include "chat/ModeText.h"
#include "chat/NickList.h"
#include "chat/PageSet.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "tools/ClientSettings.h"
#include "view/Alerts.h"
#include "view/MessageView.h"

#include <QListWidget>

using brevlan::fromUtf8;

namespace {

// The status prefixes in the order every handler tries them.
const QString kPrefixes[] = {QString(), QStringLiteral("@"), QStringLiteral("+"),
                             QStringLiteral("%")};

} // namespace

NickList* channelNickList(ConversationPage* page) {
    return page && page->kind() == ConversationPage::Kind::Channel ? NickList::of(page->nickList())
                                                                   : nullptr;
}

MembershipEvents::MembershipEvents(IrcSession& engine, PageSet& pages,
                                   const brevlan::ClientSettings& settings, Alerts* alerts,
                                   BotRules& bot, ConversationLogs& logs, QObject* parent)
    : QObject(parent), m_engine(engine), m_pages(pages), m_settings(settings), m_alerts(alerts),
      m_bot(bot), m_logs(logs) {
    engine.onJoined = [this](IrcSession*, IrcChannel* c) {
        if (c)
            openChannelPage(fromUtf8(c->name));
    };
    engine.onParted = [this](IrcSession*, IrcChannel* c) {
        if (c)
            hideChannelPages(fromUtf8(c->name));
    };
    engine.onJoin = [this](IrcSession*, IrcUser* u, IrcChannel* c) { onUserJoined(u, c); };
    engine.onPart = [this](IrcSession*, IrcUser* u, IrcChannel* c) { onUserParted(u, c); };
    engine.onQuit = [this](IrcSession*, IrcUser* u) { onUserQuit(u); };
    engine.onKick = [this](IrcSession*, IrcUser* u, IrcUser* v, IrcChannel* c) {
        onUserKicked(u, v, c);
    };
    engine.onKicked = [this](IrcSession*, IrcUser* u, IrcChannel* c) { onKicked(u, c); };
    engine.onNickChange = [this](IrcSession*, IrcUser* u, const std::string& n) {
        onNickChange(u, n);
    };
    engine.onNickChanged = [this](IrcSession*, const std::string& old) { onOwnNickChanged(old); };
    engine.onNames = [this](IrcSession*, IrcUserList*, IrcChannel* c) { onNames(c); };
    engine.onChannelMode = [this](IrcSession*, IrcUser* u, IrcChannel* c, const std::string&,
                                  const std::string& modes) { onChannelMode(u, c, modes); };
    engine.onUserMode = [this](IrcSession*, const std::string& modes) { onUserMode(modes); };
}

void MembershipEvents::openChannelPage(const QString& channel) {
    // An earlier page of the channel, hidden when we left it, comes back with
    // its text and nick list.
    if (ConversationPage* existing = m_pages.findPage(channel)) {
        m_pages.setActivePage(existing);
        return;
    }
    m_pages.setActivePage(m_pages.createChannelPage(channel));
    m_logs.append(channel, QString(), QStringLiteral("Заход на канал"));
}

void MembershipEvents::hideChannelPages(const QString& channel) {
    for (ConversationPage* p : m_pages.pagesByCaption(channel))
        m_pages.setTabVisible(p, false);
}

void MembershipEvents::markPartnerPresent(const QString& nick) {
    // A private page whose partner is back (or took that nick): present, but an
    // unseen message keeps its mark.
    for (ConversationPage* p : m_pages.pagesByCaption(nick))
        if (p->picture() != PagePicture::PrivateUnseen)
            m_pages.setPicture(p, PagePicture::Private);
}

// Another user joined a channel: the join line, the plain nick in the list,
// the bot's operator and voice rules, the join sound.
void MembershipEvents::onUserJoined(IrcUser* user, IrcChannel* channelRecord) {
    const QString nick = nickOf(user);
    const QString channel = nameOf(channelRecord);
    if (!channelRecord || nick.isEmpty())
        return;
    const bool show = m_settings.showJoin;
    const bool sound = m_settings.soundJoin;
    for (ConversationPage* p : m_pages.pagesByCaption(channel)) {
        if (show)
            addLine(p->memo(), coloured(LineColour::Status,
                                        QStringLiteral("* ") + nick + QStringLiteral(" Заходит (") +
                                            addressOf(user) + QLatin1Char(')')));
        if (NickList* list = channelNickList(p); list && !list->contains(nick))
            list->add(nick);
        m_bot.IrcBotOp(nick, channel);
        m_bot.IrcBotVoice(nick, channel);
        if (sound && m_alerts)
            m_alerts->playEventSound(QStringLiteral("join"));
    }
    markPartnerPresent(nick);
}

// Another user left a channel: the part line, the user's entries out of the
// list, the part sound.
void MembershipEvents::onUserParted(IrcUser* user, IrcChannel* channelRecord) {
    const QString nick = nickOf(user);
    if (!channelRecord || nick.isEmpty())
        return;
    const bool show = m_settings.showPart;
    const bool sound = m_settings.soundPart;
    for (ConversationPage* p : m_pages.pagesByCaption(nameOf(channelRecord))) {
        if (show)
            addLine(p->memo(), coloured(LineColour::Status,
                                        QStringLiteral("* ") + nick + QStringLiteral(" Вышел (") +
                                            addressOf(user) + QLatin1Char(')')));
        if (NickList* list = channelNickList(p))
            for (const QString& prefix : kPrefixes)
                list->remove(prefix + nick);
        if (sound && m_alerts)
            m_alerts->playEventSound(QStringLiteral("part"));
    }
}

// A user quit IRC: out of every channel's list (the quit line once per entry
// removed), the quit line on the private page with him, which shows picture 16.
void MembershipEvents::onUserQuit(IrcUser* user) {
    const QString nick = nickOf(user);
    if (nick.isEmpty())
        return;
    const bool show = m_settings.showQuit;
    const QString line =
        coloured(LineColour::Quit, QStringLiteral("* ") + nick + QStringLiteral(" Отключился (") +
                                       addressOf(user) + QStringLiteral(") - ") + reasonOf(user));
    for (int i = 0; i < m_pages.count(); ++i) {
        ConversationPage* p = m_pages.page(i);
        NickList* list = channelNickList(p);
        if (!list)
            continue;
        for (const QString& prefix : kPrefixes)
            if (list->remove(prefix + nick) && show)
                addLine(p->memo(), line);
    }
    for (ConversationPage* p : m_pages.pagesByCaption(nick)) {
        if (p->kind() != ConversationPage::Kind::Private)
            continue;
        if (show)
            addLine(p->memo(), line);
        m_pages.setPicture(p, PagePicture::PartnerQuit);
    }
}

// Another user was kicked: the kick line and his entries out of the list.
void MembershipEvents::onUserKicked(IrcUser* user, IrcUser* victimRecord,
                                    IrcChannel* channelRecord) {
    const QString victim = nickOf(victimRecord);
    if (!channelRecord)
        return;
    const QString line =
        coloured(LineColour::Status, QStringLiteral("* ") + nickOf(user) +
                                         QStringLiteral(" кикнул пользователя ") + victim +
                                         QStringLiteral(" (") + addressOf(victimRecord) +
                                         QStringLiteral(") - ") + reasonOf(user));
    for (ConversationPage* p : m_pages.pagesByCaption(nameOf(channelRecord))) {
        addLine(p->memo(), line);
        if (NickList* list = channelNickList(p); list && !victim.isEmpty())
            for (const QString& prefix : kPrefixes)
                list->remove(prefix + victim);
    }
}

// The user was kicked: the kicked line, and the join sent again at once when
// the settings ask for it. The page and its list stay; the names reply after
// the new join refills the list.
void MembershipEvents::onKicked(IrcUser* user, IrcChannel* channelRecord) {
    if (!channelRecord)
        return;
    const QString channel = nameOf(channelRecord);
    const QVector<ConversationPage*> pages = m_pages.pagesByCaption(channel);
    const bool rejoin = m_settings.rejoinAfterKick;
    for (ConversationPage* p : pages) {
        addLine(p->memo(), coloured(LineColour::Status,
                                    QStringLiteral("* ") + nickOf(user) + QStringLiteral(" (") +
                                        addressOf(user) + QStringLiteral(") Вас кикнул с канала ") +
                                        channel + QStringLiteral(" - ") + reasonOf(user)));
        if (!rejoin)
            continue;
        try {
            m_engine.joinChannel(channelRecord->name);
            addLine(p->memo(), coloured(LineColour::Warning,
                                        QStringLiteral("* Перезаход на канал ") + channel));
        } catch (const std::exception& e) {
            addLine(p->memo(), coloured(LineColour::Warning, fromUtf8(e.what())));
        }
    }
}

// Another user changed nick: a private page with him follows the new nick;
// every channel list replaces his entries, with a line per entry replaced.
void MembershipEvents::onNickChange(IrcUser* user, const std::string& newNickUtf8) {
    const QString oldNick = nickOf(user);
    const QString newNick = fromUtf8(newNickUtf8);
    if (oldNick.isEmpty() || newNick.isEmpty())
        return;
    const bool show = m_settings.showNick;
    const QString line =
        coloured(LineColour::Status,
                 QStringLiteral("* ") + oldNick + QStringLiteral(" меняет ник на ") + newNick);
    for (ConversationPage* p : m_pages.pagesByCaption(oldNick))
        if (p->kind() == ConversationPage::Kind::Private)
            m_pages.setCaption(p, newNick);
    renameInNickLists(oldNick, newNick, show ? line : QString());
    markPartnerPresent(newNick);
}

// Replaces oldNick by newNick, with its prefix, in every channel's nick
// list; each page whose list held the nick gets the line (when not empty).
void MembershipEvents::renameInNickLists(const QString& oldNick, const QString& newNick,
                                         const QString& line) {
    for (int i = 0; i < m_pages.count(); ++i) {
        ConversationPage* p = m_pages.page(i);
        NickList* list = channelNickList(p);
        if (!list)
            continue;
        for (const QString& prefix : kPrefixes)
            if (list->remove(prefix + oldNick)) {
                list->add(prefix + newNick);
                if (!line.isEmpty())
                    addLine(p->memo(), line);
            }
    }
}

// The server confirmed the user's own new nick: the nick field shows it and
// every channel list replaces the old one.
void MembershipEvents::onOwnNickChanged(const std::string& oldNickUtf8) {
    const QString oldNick = fromUtf8(oldNickUtf8);
    const QString current = fromUtf8(m_engine.activeNick());
    emit ownNickChanged(current);
    const QString line = coloured(LineColour::Status, QStringLiteral("* Ваш новый ник ") + current);
    renameInNickLists(oldNick, current, line);
}

// The end of a names reply: the channel's list is filled anew from the
// channel's name list, "@" for operators, "+" for voiced members (a member
// with both gets both entries), the plain nick otherwise.
void MembershipEvents::onNames(IrcChannel* channelRecord) {
    if (!channelRecord)
        return;
    const QVector<ConversationPage*> pages = m_pages.pagesByCaption(nameOf(channelRecord));
    if (pages.isEmpty())
        return;
    const IrcMemberList& names = channelRecord->members;
    QStringList entries;
    entries.reserve(names.count() + 8);
    for (int i = 0; i < names.count(); ++i) {
        const QString nick = fromUtf8(names.at(i));
        const int flags = names.flagsAt(i);
        if (flags & nfOp)
            entries.append(QLatin1Char('@') + nick);
        if (flags & nfVoice)
            entries.append(QLatin1Char('+') + nick);
        if (!(flags & (nfOp | nfVoice)))
            entries.append(nick);
    }
    for (ConversationPage* p : pages)
        if (NickList* list = channelNickList(p))
            list->replaceAll(entries);
}

// A channel mode change (or the reply to a mode query): the mode line, then
// every status change of the mode text applied to the list.
void MembershipEvents::onChannelMode(IrcUser* user, IrcChannel* channelRecord,
                                     const std::string& modesUtf8) {
    if (!channelRecord)
        return;
    const QString modes = fromUtf8(modesUtf8);
    const QVector<ConversationPage*> pages = m_pages.pagesByCaption(nameOf(channelRecord));
    if (!user) {
        for (ConversationPage* p : pages)
            addLine(p->memo(),
                    coloured(LineColour::Status, QStringLiteral("* Режим канала: ") + modes));
        return;
    }
    const QString line =
        coloured(LineColour::Status,
                 QStringLiteral("* ") + nickOf(user) + QStringLiteral(" меняет режим: ") + modes);
    const QList<ModeChange> changes = parseModeText(modes);
    for (ConversationPage* p : pages) {
        addLine(p->memo(), line);
        if (NickList* list = channelNickList(p))
            for (const ModeChange& change : changes)
                applyModeChange(*list, change);
    }
}

// The user's own user mode changed: a line on the active page.
void MembershipEvents::onUserMode(const std::string& modesUtf8) {
    addLine(
        m_pages.activeView(),
        coloured(LineColour::Status, QStringLiteral("* Ваш пользовательский статус изменен на ") +
                                         fromUtf8(modesUtf8)));
}
