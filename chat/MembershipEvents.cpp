#include "chat/MembershipEvents.h"

#include "bot/BotRules.h"
#include "chat/ConversationLogs.h"
#include "chat/DisplayLine.h"
#include "chat/EventText.h"
#include "chat/NickList.h"
#include "chat/NickListView.h"
#include "chat/PageSet.h"
#include "engine/IrcSession.h"
#include "platform/IrcSessionSignals.h"
#include "platform/QtText.h"
#include "tools/ChannelPropertiesDialog.h"
#include "tools/ClientSettings.h"
#include "view/Alerts.h"
#include "view/MessageView.h"

#include <QTimer>
#include <chrono>

using brevlan::fromUtf8;

namespace {} // namespace

NickList* channelNickList(ConversationPage* page) {
    return page && page->kind() == ConversationPage::Kind::Channel ? NickList::of(page->nickList())
                                                                   : nullptr;
}

MembershipEvents::MembershipEvents(IrcSessionSignals& events, PageSet& pages,
                                   const brevlan::ClientSettings& settings, Alerts* alerts,
                                   BotRules& bot, ConversationLogs& logs, RejoinPolicy& rejoin,
                                   QObject* parent)
    : QObject(parent), m_engine(events.session()), m_pages(pages), m_settings(settings),
      m_alerts(alerts), m_bot(bot), m_logs(logs), m_rejoin(rejoin) {
    using Events = IrcSessionSignals;
    connect(&events, &Events::channelJoined, this, [this](IrcChannel* c) {
        if (c)
            openChannelPage(fromUtf8(c->name));
    });
    connect(&events, &Events::channelParted, this, [this](IrcChannel* c) {
        if (c)
            hideChannelPages(fromUtf8(c->name));
    });
    connect(&events, &Events::userJoined, this, &MembershipEvents::onUserJoined);
    connect(&events, &Events::userParted, this, &MembershipEvents::onUserParted);
    connect(&events, &Events::userQuit, this, &MembershipEvents::onUserQuit);
    connect(&events, &Events::userKicked, this, &MembershipEvents::onUserKicked);
    connect(&events, &Events::kicked, this, &MembershipEvents::onKicked);
    connect(&events, &Events::nickChanged, this, &MembershipEvents::onNickChange);
    connect(&events, &Events::ownNickChanged, this, &MembershipEvents::onOwnNickChanged);
    connect(&events, &Events::namesComplete, this,
            [this](IrcUserList*, IrcChannel* c) { onNames(c); });
    connect(&events, &Events::channelModeChanged, this,
            [this](IrcUser* u, IrcChannel* c, const std::string&, const std::string& modes) {
                onChannelMode(u, c, modes);
            });
    connect(&events, &Events::userModeReceived, this, &MembershipEvents::onUserMode);
    connect(&events, &Events::channelUpdated, this, &MembershipEvents::onChannelUpdate);
    connect(&events, &Events::socketConnected, this, [this] { m_linked = true; });
    connect(&events, &Events::socketDisconnected, this, &MembershipEvents::onLinkEnded);
}

void MembershipEvents::onLinkEnded() {
    if (!m_linked)
        return;
    m_linked = false;
    const QString line = coloured(LineColour::Warning, QStringLiteral("* Соединение завершено"));
    for (int i = 0; i < m_pages.count(); ++i) {
        ConversationPage* p = m_pages.page(i);
        if (p->kind() == ConversationPage::Kind::ChannelList)
            continue;
        if (NickList* list = channelNickList(p))
            list->clear();
        addLine(p->memo(), line);
    }
}

// A change of a channel's record: the nick lists of its pages follow it.
void MembershipEvents::onChannelUpdate(IrcChannel* channelRecord, ChannelUpdateType type,
                                       IrcUser* user, int info) {
    if (!channelRecord)
        return;
    for (ConversationPage* p : m_pages.pagesByCaption(nameOf(channelRecord)))
        if (NickList* list = channelNickList(p))
            list->channelUpdated(*channelRecord, type, user, info, m_engine.serverFeatures());
}

// The pages of the channels whose name list holds nick (before the engine
// takes it off or renames it).
QVector<ConversationPage*> MembershipEvents::channelPagesListing(const std::string& nick) const {
    QVector<ConversationPage*> out;
    for (int i = 0; i < m_pages.count(); ++i) {
        ConversationPage* p = m_pages.page(i);
        if (!channelNickList(p))
            continue;
        const IrcChannel* c = m_engine.channels().findChannel(p->caption().toStdString());
        if (c && c->indexOfMember(nick) >= 0)
            out.append(p);
    }
    return out;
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
        m_bot.giveOperator(nick, channel);
        m_bot.giveVoice(nick, channel);
        if (sound && m_alerts)
            m_alerts->playEventSound(QStringLiteral("join"));
    }
    markPartnerPresent(nick);
}

// Another user left a channel: the part line, the part sound.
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
        if (sound && m_alerts)
            m_alerts->playEventSound(QStringLiteral("part"));
    }
}

// A user quit IRC: the quit line on every channel page that lists him (the
// engine then takes him off), and on the private page with him, which shows
// the picture of a partner gone.
void MembershipEvents::onUserQuit(IrcUser* user) {
    const QString nick = nickOf(user);
    if (nick.isEmpty())
        return;
    const bool show = m_settings.showQuit;
    const QString line =
        coloured(LineColour::Quit, QStringLiteral("* ") + nick + QStringLiteral(" Отключился (") +
                                       addressOf(user) + QStringLiteral(") - ") + reasonOf(user));
    if (show)
        for (ConversationPage* p : channelPagesListing(user->nick))
            addLine(p->memo(), line);
    for (ConversationPage* p : m_pages.pagesByCaption(nick)) {
        if (p->kind() != ConversationPage::Kind::Private)
            continue;
        if (show)
            addLine(p->memo(), line);
        m_pages.setPicture(p, PagePicture::PartnerQuit);
    }
}

// Another user was kicked: the kick line.
void MembershipEvents::onUserKicked(IrcUser* user, IrcUser* victimRecord,
                                    IrcChannel* channelRecord) {
    const QString victim = nickOf(victimRecord);
    if (!channelRecord)
        return;
    // The address only when the client knows it (a user who joined after
    // us and was never asked about has none).
    const QString address = addressOf(victimRecord);
    const QString line = coloured(
        LineColour::Status,
        QStringLiteral("* ") + nickOf(user) + QStringLiteral(" кикнул пользователя ") + victim +
            (address.isEmpty() ? QString() : QStringLiteral(" (") + address + QLatin1Char(')')) +
            QStringLiteral(" - ") + reasonOf(user));
    for (ConversationPage* p : m_pages.pagesByCaption(nameOf(channelRecord)))
        addLine(p->memo(), line);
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
    const RejoinPolicy::Rejoin next =
        rejoin && !pages.isEmpty() ? m_rejoin.kicked(channel) : RejoinPolicy::Rejoin();
    for (ConversationPage* p : pages)
        addLine(p->memo(), coloured(LineColour::Status,
                                    QStringLiteral("* ") + nickOf(user) + QStringLiteral(" (") +
                                        addressOf(user) + QStringLiteral(") Вас кикнул с канала ") +
                                        channel + QStringLiteral(" - ") + reasonOf(user)));
    if (!rejoin || pages.isEmpty())
        return;
    if (!next.join) {
        for (ConversationPage* p : pages)
            addLine(p->memo(), coloured(LineColour::Warning,
                                        QStringLiteral("* Перезаход на канал ") + channel +
                                            QStringLiteral(" прекращён: слишком много "
                                                           "киков подряд")));
        return;
    }
    rejoinLater(channel, next.delayMs);
}

// Joins channel again, at once for a delayMs of 0; a later join is made only
// while the channel's page is still there and the link is up.
void MembershipEvents::rejoinLater(const QString& channel, qint64 delayMs) {
    auto join = [this, channel] {
        const QVector<ConversationPage*> pages = m_pages.pagesByCaption(channel);
        try {
            m_engine.joinChannel(brevlan::toUtf8(channel));
            for (ConversationPage* p : pages)
                addLine(p->memo(), coloured(LineColour::Warning,
                                            QStringLiteral("* Перезаход на канал ") + channel));
        } catch (const std::exception& e) {
            for (ConversationPage* p : pages)
                addLine(p->memo(), coloured(LineColour::Warning, fromUtf8(e.what())));
        }
    };
    if (delayMs <= 0) {
        join();
        return;
    }
    QTimer::singleShot(std::chrono::milliseconds(delayMs), this, [this, channel, join] {
        if (m_engine.connected() && !m_pages.pagesByCaption(channel).isEmpty())
            join();
    });
}

// Another user changed nick: a private page with him follows the new nick;
// every channel page that lists him gets a line.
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
    for (int i = 0; i < m_pages.count(); ++i)
        m_pages.page(i)->speakers().rename(oldNick, newNick);
    if (show)
        for (ConversationPage* p : channelPagesListing(user->nick))
            addLine(p->memo(), line);
    markPartnerPresent(newNick);
}

// The server confirmed the user's own new nick: the nick field shows it and
// every channel page that lists the old one gets a line.
void MembershipEvents::onOwnNickChanged(const std::string& oldNickUtf8) {
    const QString current = fromUtf8(m_engine.activeNick());
    emit ownNickChanged(current);
    const QString line = coloured(LineColour::Status, QStringLiteral("* Ваш новый ник ") + current);
    for (ConversationPage* p : channelPagesListing(oldNickUtf8))
        addLine(p->memo(), line);
}

// The end of a names reply: the channel's list is filled anew from the
// channel's name list, each member with the prefix of its highest status.
void MembershipEvents::onNames(IrcChannel* channelRecord) {
    if (!channelRecord)
        return;
    const QVector<ConversationPage*> pages = m_pages.pagesByCaption(nameOf(channelRecord));
    if (pages.isEmpty())
        return;
    for (ConversationPage* p : pages)
        if (NickList* list = channelNickList(p))
            list->showChannel(*channelRecord, m_engine.serverFeatures());
}

// A channel mode change (or the reply to a mode query): the mode line. The
// engine applies the status changes, which the nick lists follow. The reply
// to the properties window's query only fills that window.
void MembershipEvents::onChannelMode(IrcUser* user, IrcChannel* channelRecord,
                                     const std::string& modesUtf8) {
    if (!channelRecord)
        return;
    const QString modes = fromUtf8(modesUtf8);
    const QVector<ConversationPage*> pages = m_pages.pagesByCaption(nameOf(channelRecord));
    if (!user) {
        if (m_channelProperties && m_channelProperties->isShowing())
            return;
        for (ConversationPage* p : pages)
            addLine(p->memo(),
                    coloured(LineColour::Status, QStringLiteral("* Режим канала: ") + modes));
        return;
    }
    const QString line =
        coloured(LineColour::Status,
                 QStringLiteral("* ") + nickOf(user) + QStringLiteral(" меняет режим: ") + modes);
    for (ConversationPage* p : pages)
        addLine(p->memo(), line);
}

// The user's own user mode changed: a line on the active page.
void MembershipEvents::onUserMode(const std::string& modesUtf8) {
    addLine(
        m_pages.activeView(),
        coloured(LineColour::Status, QStringLiteral("* Ваш пользовательский статус изменен на ") +
                                         fromUtf8(modesUtf8)));
}

void MembershipEvents::setChannelProperties(ChannelPropertiesDialog* dialog) {
    m_channelProperties = dialog;
}
