#include "chat/MessageEvents.h"

#include "chat/MessageTime.h"

#include "bot/BotRules.h"
#include "chat/ConversationLogs.h"
#include "chat/DisplayLine.h"
#include "chat/EventText.h"
#include "chat/LineLimit.h"
#include "chat/PageSet.h"
#include "chat/ServerLink.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/IrcSessionSignals.h"
#include "platform/QtText.h"
#include "tools/ClientSettings.h"
#include "view/Alerts.h"
#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/TopicBar.h"

#include <QColor>
#include <QFileInfo>
#include <QTabWidget>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

const QColor kChannelNoticeColour(153, 204, 255);
const QColor kPrivateNoticeColour(218, 190, 216);

// The text of a message with its codes removed, made once and only when an
// alert needs it.
class Stripped {
public:
    explicit Stripped(const QString& text) : m_text(text) {}
    const QString& operator()() {
        if (!m_done) {
            m_stripped = stripFormatting(m_text);
            m_done = true;
        }
        return m_stripped;
    }

private:
    const QString& m_text;
    QString m_stripped;
    bool m_done = false;
};

// Speech and the message sound for a line in a channel, as the settings
// ask; channelShown: the channel's page is the active one.
void channelLineAlerts(Alerts* alerts, const brevlan::ClientSettings& settings, bool channelShown,
                       const QString& nick, Stripped& stripped) {
    if (!alerts)
        return;
    if (settings.speakActiveChannel && channelShown)
        alerts->speak(nick, stripped(), true);
    if (settings.speakAllChannels)
        alerts->speak(nick, stripped(), true);
    if (settings.soundChannelMessage)
        alerts->playEventSound(QStringLiteral("message"));
}

} // namespace

MessageEvents::MessageEvents(const MessageEventsParts& parts, QObject* parent)
    : QObject(parent), m_engine(parts.events.session()), m_pages(parts.pages),
      m_settings(parts.settings), m_alerts(parts.alerts), m_logs(parts.logs), m_bot(parts.bot),
      m_sender(parts.sender), m_lineLimit(parts.lineLimit), m_rejoin(parts.rejoin),
      m_topics(parts.topics) {
    using Events = IrcSessionSignals;
    IrcSessionSignals& e = parts.events;
    connect(&e, &Events::messageReceived, this, &MessageEvents::onMessage);
    connect(&e, &Events::actionReceived, this, &MessageEvents::onAction);
    connect(&e, &Events::noticeReceived, this, &MessageEvents::onNotice);
    connect(&e, &Events::ctcpQuery, this,
            [this](IrcUser* u, IrcChannel*, const std::string& command, const std::string& args,
                   bool&) { onCtcpQuery(u, command, args); });
    connect(&e, &Events::ctcpReply, this,
            [this](IrcUser* u, IrcChannel*, const std::string& command, const std::string& args) {
                onCtcpReply(u, command, args);
            });
    connect(&e, &Events::invited, this, &MessageEvents::onInvite);
    connect(&e, &Events::otherInvited, this, &MessageEvents::onOtherInvited);
    connect(&e, &Events::topicReceived, this,
            [this](IrcUser* u, IrcChannel* c, const std::string&, const std::string& topic) {
                onTopic(u, c, topic);
            });
    connect(&e, &Events::nowAway, this, &MessageEvents::onNowAway);
    connect(&e, &Events::backFromAway, this, &MessageEvents::onUnAway);
    connect(&e, &Events::unknownCommand, this, &MessageEvents::onUnknownCommand);
    connect(&e, &Events::ownLineReceived, this, &MessageEvents::onOwnLine);
    connect(&e, &Events::registrationStarted, this, [this] { m_historyMarked.clear(); });
    connect(&m_pages, &PageSet::pageDestroying, this, [this](ConversationPage* page) {
        m_historyMarked.remove(page->memo());
        m_newestShown.remove(page->memo());
    });
}

// A bouncer replays what it keeps on every connect; history no newer than
// the newest line a view already shows is what it showed before.
void MessageEvents::show(MessageView* view, const QString& line) {
    if (!view)
        return;
    const QDateTime sent = messageSentTime(m_engine);
    const qint64 sentMs = sent.toMSecsSinceEpoch();
    qint64& newest = m_newestShown[view];
    const bool backlog = m_engine.isBacklog();
    if (backlog && sentMs <= newest)
        return;
    newest = qMax(newest, sentMs);
    if (backlog && !m_historyMarked.contains(view)) {
        m_historyMarked.insert(view);
        addLine(view, coloured(LineColour::History, QStringLiteral("история до подключения")),
                sent);
    }
    addLine(view, line, sent);
}

QString MessageEvents::messageChannel(const IrcChannel* channelRecord) const {
    if (channelRecord)
        return fromUtf8(channelRecord->name);
    // A channel the engine does not hold is still a channel: its message never
    // becomes a private one. A message to the operators ("@#chan") too.
    std::string_view target = m_engine.tokens()[2];
    while (!target.empty() && (target.front() == '@' || target.front() == '%') &&
           target.size() > 1 && m_engine.isChannel(target.substr(1)))
        target.remove_prefix(1);
    return m_engine.isChannel(target) ? fromUtf8(target) : QString();
}

// PRIVMSG: a channel message on the channel's pages, a private message on the
// sender's private page (created when there is none).
void MessageEvents::onMessage(IrcUser* user, IrcChannel* channelRecord,
                              const std::string& contentUtf8) {
    emit messageReceived();
    m_lineLimit.trimViews();
    const QString nick = nickOf(user);
    const QString content = fromUtf8(contentUtf8);
    const QString channel = messageChannel(channelRecord);
    const QString line = lateMessageLine(nick, content);
    if (!channel.isEmpty())
        channelLine(nick, channel, content, line,
                    QStringLiteral("IRC ") + channel + QLatin1Char(' ') + nick, true);
    else
        privateMessage(nick, content, line);
}

// Replayed history (backlog) is shown and logged, but raises no alert, no
// bot action and no away reply: it was news while the user was away.
void MessageEvents::channelLine(const QString& nick, const QString& channel, const QString& content,
                                const QString& line, const QString& popupTitle, bool botCommand) {
    const bool live = !m_engine.isBacklog();
    const bool popup = m_settings.popupChannelMessages && live;
    Stripped stripped(content);
    for (ConversationPage* p : m_pages.pagesByCaption(channel)) {
        show(p->memo(), line);
        p->speakers().noteSpoke(nick);
        if (popup && m_alerts)
            m_alerts->showPopupNotice(popupTitle, stripped(), kChannelNoticeColour, channel);
        m_logs.append(channel, nick, content);
        if (live) {
            if (m_logs.alertWatchedWords(nick, content, channel) > 0)
                emit mentioned(channel);
            m_bot.kickForWords(nick, content, channel);
            if (botCommand)
                m_bot.answerCommand(nick, content, channel);
            channelLineAlerts(m_alerts, m_settings,
                              brevlan::sameText(m_pages.activeCaption(), channel), nick, stripped);
        }
        if (p != m_pages.activePage())
            m_pages.setPicture(p, PagePicture::ChannelUnseen);
    }
}

void MessageEvents::privateMessage(const QString& nick, const QString& content,
                                   const QString& line) {
    if (nick.isEmpty())
        return;
    const bool live = !m_engine.isBacklog();
    if (live)
        emit privateMessageArrived(nick);
    // No pop-up for a conversation the user is looking at.
    if (live && m_settings.popupPrivateMessages && m_alerts && !m_pages.isInView(nick))
        m_alerts->showPopupNotice(QStringLiteral("IRC ") + nick, stripFormatting(content),
                                  kPrivateNoticeColour, nick);
    m_logs.append(nick, nick, content);
    if (live && m_settings.speakPrivate && m_alerts)
        m_alerts->speak(nick, stripFormatting(content), false);
    const bool sound = m_settings.soundPrivateMessage && live;
    const QVector<ConversationPage*> pages = m_pages.pagesByCaption(nick);
    bool found = false;
    for (ConversationPage* p : pages) {
        if (p->kind() != ConversationPage::Kind::Private)
            continue;
        found = true;
        show(p->memo(), line);
        if (sound && m_alerts)
            m_alerts->playEventSound(QStringLiteral("icq_o_o"));
        if (p != m_pages.activePage())
            m_pages.setPicture(p, PagePicture::PrivateUnseen);
    }
    if (found)
        return;
    ConversationPage* page = m_pages.createPrivatePage(nick, PagePicture::PrivateUnseen);
    if (!page)
        return;
    show(page->memo(), line);
    if (sound && m_alerts)
        m_alerts->playEventSound(QStringLiteral("icq_o_o"));
    if (!live)
        return;
    // The automatic away reply goes once per conversation (for the message
    // that opened the page) and once per nick in an away period, and only
    // with an away text the user set.
    if (m_engine.isAway() && m_awayReply.replyTo(nick)) {
        const QString text = m_awayReply.text();
        m_sender.send(brevlan::irc::privmsg(toUtf8(nick), toUtf8(text)),
                      brevlan::SendKind::Automatic);
        addLine(page->memo(), m_pages.messageLine(fromUtf8(m_engine.nick()), text));
        m_logs.append(nick, fromUtf8(m_engine.nick()), text);
    }
}

// CTCP ACTION: on the channel's pages, or on the sender's private page for an
// action in a private conversation.
void MessageEvents::onAction(IrcUser* user, IrcChannel* channelRecord,
                             const std::string& contentUtf8) {
    const QString nick = nickOf(user);
    const QString content = fromUtf8(contentUtf8);
    const QString line = coloured(LineColour::Action, late() + QStringLiteral("* ") + nick +
                                                          QLatin1Char(' ') + content);
    const QString channel = messageChannel(channelRecord);
    if (channel.isEmpty())
        privateMessage(nick, content, line);
    else
        channelLine(nick, channel, content, line, QStringLiteral("IRC ") + channel, false);
}

// NOTICE: on the channel's pages, or on the active page for a notice to the user.
void MessageEvents::onNotice(IrcUser* user, IrcChannel* channelRecord,
                             const std::string& contentUtf8) {
    const QString line =
        coloured(LineColour::Notice, late() + QStringLiteral("* - ") + nickOf(user) +
                                         QStringLiteral(" - ") + fromUtf8(contentUtf8));
    const QString channel = messageChannel(channelRecord);
    if (channel.isEmpty()) {
        show(m_pages.activeView(), line);
        return;
    }
    for (ConversationPage* p : m_pages.pagesByCaption(channel))
        show(p->memo(), line);
}

// Our own line from elsewhere: on the channel's pages, or on the private page
// of the nick it went to (opened when there is none), as if typed here;
// messages and actions are logged. It raises no alert.
void MessageEvents::onOwnLine(const std::string& targetUtf8, const std::string& textUtf8,
                              OwnLineKind kind) {
    const QString own = fromUtf8(m_engine.nick());
    const QString text = fromUtf8(textUtf8);
    QString line;
    switch (kind) {
    case OwnLineKind::Message:
        line = lateMessageLine(own, text);
        break;
    case OwnLineKind::Action:
        line = coloured(LineColour::Action,
                        late() + QStringLiteral("* ") + own + QLatin1Char(' ') + text);
        break;
    case OwnLineKind::Notice:
        line = coloured(LineColour::Notice,
                        late() + QStringLiteral("* - ") + own + QStringLiteral(" - ") + text);
        break;
    }
    QString target = fromUtf8(targetUtf8);
    // "@#chan": to the channel's operators.
    while (target.size() > 1 &&
           (target.front() == QLatin1Char('@') || target.front() == QLatin1Char('%')) &&
           m_engine.isChannel(toUtf8(target.mid(1))))
        target.remove(0, 1);
    const bool channel = m_engine.isChannel(toUtf8(target));
    QVector<ConversationPage*> pages;
    for (ConversationPage* p : m_pages.pagesByCaption(target))
        if (channel || p->kind() == ConversationPage::Kind::Private)
            pages.append(p);
    if (pages.isEmpty() && !channel) {
        if (ConversationPage* created = m_pages.createPrivatePage(target, PagePicture::Private))
            pages.append(created);
    }
    for (ConversationPage* p : pages)
        show(p->memo(), line);
    if (kind != OwnLineKind::Notice && !pages.isEmpty())
        m_logs.append(target, own, text);
}

// A CTCP query to the user (the engine answers it by itself).
void MessageEvents::onCtcpQuery(IrcUser* user, const std::string& commandUtf8,
                                const std::string& argsUtf8) {
    addLine(m_pages.activeView(),
            coloured(LineColour::Ctcp, QStringLiteral("* [") + nickOf(user) +
                                           QStringLiteral("] отправил Вам CTCP запрос : ") +
                                           fromUtf8(commandUtf8) + QLatin1Char(' ') +
                                           fromUtf8(argsUtf8)));
}

// The answer to a CTCP query of the user.
void MessageEvents::onCtcpReply(IrcUser* user, const std::string& commandUtf8,
                                const std::string& argsUtf8) {
    addLine(m_pages.activeView(),
            coloured(LineColour::Ctcp, QStringLiteral("* [") + nickOf(user) +
                                           QStringLiteral("] ответ на CTCP запрос : ") +
                                           fromUtf8(commandUtf8) + QLatin1Char(' ') +
                                           fromUtf8(argsUtf8)));
}

// An invitation: the line, and the join when the settings ask for it. Only a
// single channel name is joined, so an invitation cannot add a key, a second
// channel or "0" (leave every channel) to the join.
void MessageEvents::onInvite(IrcUser* user, const std::string& channelRecord) {
    const QString channel = fromUtf8(channelRecord);
    addLine(m_pages.activeView(),
            coloured(LineColour::Action, QStringLiteral("* ") + nickOf(user) +
                                             QStringLiteral(" приглашает вас на канал ") +
                                             channel));
    if (!m_settings.joinOnInvite)
        return;
    if (!m_engine.isChannel(channelRecord) ||
        channelRecord.find_first_of(" ,\a") != std::string::npos)
        return;
    // Invitations cannot pull the client from channel to channel as fast as
    // they come, nor back into one it was just kicked from.
    if (!m_rejoin.inviteJoin(channel))
        return;
    try {
        m_engine.joinChannel(channelRecord);
    } catch (const std::exception& e) {
        addLine(m_pages.activeView(), coloured(LineColour::Warning, fromUtf8(e.what())));
    }
}

// A topic (changed, or reported on joining): the line on the channel's pages
// and the topic added to the channel's topic history.
void MessageEvents::onTopic(IrcUser* user, IrcChannel* channelRecord,
                            const std::string& topicUtf8) {
    if (!channelRecord)
        return;
    const QString topic = fromUtf8(topicUtf8);
    const QString line = coloured(LineColour::Notice, QStringLiteral("* Топик ") + nickOf(user) +
                                                          QLatin1Char(' ') + topic);
    for (ConversationPage* p : m_pages.pagesByCaption(fromUtf8(channelRecord->name))) {
        addLine(p->memo(), line);
        if (p->topicBar())
            p->topicBar()->setTopic(topic);
        appendTopicHistory(p->caption(), topic);
    }
}

// Another user is invited to a channel we are in (invite-notify): a line on
// the channel's pages, no join.
void MessageEvents::onOtherInvited(IrcUser* user, const std::string& nick,
                                   const std::string& channel) {
    const QString line = coloured(
        LineColour::Action, QStringLiteral("* ") + nickOf(user) + QStringLiteral(" приглашает ") +
                                fromUtf8(nick) + QStringLiteral(" на канал ") + fromUtf8(channel));
    for (ConversationPage* p : m_pages.pagesByCaption(fromUtf8(channel)))
        addLine(p->memo(), line);
}

// The message line as the pages compose it ("^C1<nick> text"), with the sent
// time after its colour code when the message arrives late.
QString MessageEvents::lateMessageLine(const QString& nick, const QString& content) const {
    QString line = m_pages.messageLine(nick, content);
    const QString prefix = late();
    if (!prefix.isEmpty())
        line.insert(2, prefix);
    return line;
}

QString MessageEvents::late() const {
    return lateTimePrefix(m_engine, m_lateMessageMs);
}

void MessageEvents::appendTopicHistory(const QString& channel, const QString& topic) {
    m_topics.add(fromUtf8(m_engine.host()), channel, topic, serverFileEncoding(m_engine));
}

// The server confirmed away mode: the label shows.
void MessageEvents::onNowAway(const std::string&) {
    emit awayChanged(true);
}

// The server confirmed the end of away mode: the label hides.
void MessageEvents::onUnAway(const std::string&) {
    m_awayReply.awayEnded();
    emit awayChanged(false);
}

// A command the engine does not know, shown on the active page as it came;
// ERROR (the server closing the link) is the connection's to handle.
void MessageEvents::onUnknownCommand(IrcUser* user, const std::string& commandUtf8,
                                     const std::string& contentUtf8) {
    const QString nick = nickOf(user);
    const QString command = fromUtf8(commandUtf8);
    const QString content = fromUtf8(contentUtf8);
    if (brevlan::upperCase(command) == QLatin1String("ERROR"))
        return;
    if (MessageView* memo = m_pages.activeView())
        memo->lines().append(QStringLiteral(" = ") + nick + QLatin1Char(' ') + command +
                             QLatin1Char(' ') + content);
}
