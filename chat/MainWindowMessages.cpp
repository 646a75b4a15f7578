// The main window's handlers of message events: channel and private
// messages, actions, notices, CTCP queries and replies, invitations, topics,
// away confirmations and commands the engine does not know. Around the line
// they raise the alerts, write the logs, run the bot, open private pages and
// mark unseen pages.
#include "chat/MainWindow.h"

#include "bot/BotRules.h"
#include "chat/DisplayLine.h"
#include "chat/MainWindowServices.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/Alerts.h"
#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QColor>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

using brevlan::fromUtf8;
using brevlan::toUtf8;

namespace {

const QColor kChannelNoticeColour(153, 204, 255);
const QColor kPrivateNoticeColour(218, 190, 216);

QString nickOf(const IrcUser* user) {
    return user ? fromUtf8(user->nick) : QString();
}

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

} // namespace

void MainWindow::bindMessageEvents() {
    IdIRC->onMessage = [this](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& t) {
        IdIRCMessage(s, u, c, t);
    };
    IdIRC->onAction = [this](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& t) {
        IdIRCAction(s, u, c, t);
    };
    IdIRC->onNotice = [this](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& t) {
        IdIRCNotice(s, u, c, t);
    };
    IdIRC->onCtcpQuery = [this](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& cmd,
                                const std::string& args,
                                bool& suppress) { IdIRCCTCPQuery(s, u, c, cmd, args, suppress); };
    IdIRC->onCtcpReply = [this](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& cmd,
                                const std::string& args) { IdIRCCTCPReply(s, u, c, cmd, args); };
    IdIRC->onInvite = [this](IrcSession* s, IrcUser* u, const std::string& c) {
        IdIRCInvite(s, u, c);
    };
    IdIRC->onTopic = [this](IrcSession* s, IrcUser* u, IrcChannel* c, const std::string& name,
                            const std::string& topic) { IdIRCTopic(s, u, c, name, topic); };
    IdIRC->onNowAway = [this](IrcSession* s, const std::string& t) { IdIRCNowAway(s, t); };
    IdIRC->onUnAway = [this](IrcSession* s, const std::string& t) { IdIRCUnAway(s, t); };
    IdIRC->onUnknownCommand = [this](IrcSession* s, IrcUser* u, const std::string& cmd,
                                     const std::string& text) {
        IdIRCUnknownCommand(s, u, cmd, text);
    };
}

BotRules& MainWindow::bot() {
    if (!m_botRules)
        m_botRules = new BotRules(services().bot(), this);
    return *m_botRules;
}

QString MainWindow::messageChannel(const IrcChannel* AChannel) const {
    if (AChannel)
        return fromUtf8(AChannel->name);
    // A channel the engine does not hold is still a channel: its message never
    // becomes a private one. A message to the operators ("@#chan") too.
    std::string_view target = IdIRC->tokens()[2];
    while (!target.empty() && (target.front() == '@' || target.front() == '%') &&
           target.size() > 1 && IdIRC->isChannel(target.substr(1)))
        target.remove_prefix(1);
    return IdIRC->isChannel(target) ? fromUtf8(target) : QString();
}

// PRIVMSG: a channel message on the channel's pages, a private message on the
// sender's private page (created when there is none).
void MainWindow::IdIRCMessage(IrcSession*, IrcUser* AUser, IrcChannel* AChannel,
                              const std::string& Content) {
    Irc_Ping_Timer->start();
    trimViews();
    const QString nick = nickOf(AUser);
    const QString content = fromUtf8(Content);
    const QString channel = messageChannel(AChannel);
    if (!channel.isEmpty())
        channelMessage(nick, channel, content);
    else
        privateMessage(nick, content,
                       coloured(1, QLatin1Char('<') + nick + QStringLiteral("> ") + content),
                       false);
}

void MainWindow::channelMessage(const QString& nick, const QString& channel,
                                const QString& content) {
    const QVector<ConversationPage*> pages = pagesByCaption(channel);
    if (pages.isEmpty())
        return;
    const bool popup = m_clientSettings.popupChannelMessages;
    const bool speakActive = m_clientSettings.speakActiveChannel;
    const bool speakAll = m_clientSettings.speakAllChannels;
    const bool sound = m_clientSettings.soundChannelMessage;
    const QString line = coloured(1, QLatin1Char('<') + nick + QStringLiteral("> ") + content);
    Stripped stripped(content);
    for (ConversationPage* p : pages) {
        addLine(p->memo(), line);
        p->speakers().noteSpoke(nick);
        if (popup && alerts)
            alerts->showPopupNotice(QStringLiteral("IRC ") + channel + QLatin1Char(' ') + nick,
                                    stripped(), kChannelNoticeColour);
        IRCLogs(channel, nick, content);
        IrcFindText(nick, content, channel);
        bot().IrcBotKick(nick, content, channel);
        bot().IrcBotCommands(nick, content, channel);
        if (alerts) {
            if (speakActive && brevlan::sameText(activeCaption(), channel))
                alerts->speak(nick, stripped(), true);
            if (speakAll)
                alerts->speak(nick, stripped(), true);
            if (sound)
                alerts->playEventSound(QStringLiteral("message"));
        }
        if (p != activePage())
            setPageImageIndex(p, 5);
    }
}

void MainWindow::privateMessage(const QString& nick, const QString& content, const QString& line,
                                bool action) {
    if (nick.isEmpty())
        return;
    if (m_clientSettings.popupPrivateMessages && alerts)
        alerts->showPopupNotice(QStringLiteral("IRC ") + nick, stripFormatting(content),
                                kPrivateNoticeColour);
    IRCLogs(nick, nick, content);
    if (m_clientSettings.speakPrivate && alerts)
        alerts->speak(nick, stripFormatting(content), false);
    const bool sound = m_clientSettings.soundPrivateMessage;
    const QVector<ConversationPage*> pages = pagesByCaption(nick);
    bool found = false;
    for (ConversationPage* p : pages) {
        if (p->kind() != ConversationPage::Kind::Private)
            continue;
        found = true;
        addLine(p->memo(), line);
        if (sound && alerts)
            alerts->playEventSound(QStringLiteral("icq_o_o"));
        if (p != activePage())
            setPageImageIndex(p, 6);
    }
    if (found)
        return;
    ConversationPage* page = action ? IrcNewPrivatPage(nick, QString(), QString(), 6)
                                    : IrcNewPrivatPage(nick, nick, content, 6);
    if (!page)
        return;
    if (action || content.isEmpty())
        addLine(page->memo(), line);
    if (sound && alerts)
        alerts->playEventSound(QStringLiteral("icq_o_o"));
    // The automatic away reply goes once per conversation: for the message
    // that opened the page.
    if (IdIRC->isAway()) {
        send(brevlan::irc::privmsg(toUtf8(nick), toUtf8(m_awayMessage)),
             brevlan::SendKind::Automatic);
        addLine(page->memo(), coloured(1, QLatin1Char('<') + fromUtf8(IdIRC->nick()) +
                                              QStringLiteral("> ") + m_awayMessage));
        IRCLogs(nick, fromUtf8(IdIRC->nick()), m_awayMessage);
    }
}

// CTCP ACTION: on the channel's pages, or on the sender's private page for an
// action in a private conversation.
void MainWindow::IdIRCAction(IrcSession*, IrcUser* AUser, IrcChannel* AChannel,
                             const std::string& Content) {
    const QString nick = nickOf(AUser);
    const QString content = fromUtf8(Content);
    const QString line = coloured(6, QStringLiteral("* ") + nick + QLatin1Char(' ') + content);
    const QString channel = messageChannel(AChannel);
    if (channel.isEmpty()) {
        privateMessage(nick, content, line, true);
        return;
    }
    const bool popup = m_clientSettings.popupChannelMessages;
    const bool speakActive = m_clientSettings.speakActiveChannel;
    const bool speakAll = m_clientSettings.speakAllChannels;
    const bool sound = m_clientSettings.soundChannelMessage;
    Stripped stripped(content);
    for (ConversationPage* p : pagesByCaption(channel)) {
        addLine(p->memo(), line);
        p->speakers().noteSpoke(nick);
        if (popup && alerts)
            alerts->showPopupNotice(QStringLiteral("IRC ") + channel, stripped(),
                                    kChannelNoticeColour);
        IrcFindText(nick, content, channel);
        bot().IrcBotKick(nick, content, channel);
        if (alerts) {
            if (speakActive && brevlan::sameText(activeCaption(), channel))
                alerts->speak(nick, stripped(), true);
            if (speakAll)
                alerts->speak(nick, stripped(), true);
            if (sound)
                alerts->playEventSound(QStringLiteral("message"));
        }
        IRCLogs(channel, nick, content);
        if (p != activePage())
            setPageImageIndex(p, 5);
    }
}

// NOTICE: on the channel's pages, or on the active page for a notice to the user.
void MainWindow::IdIRCNotice(IrcSession*, IrcUser* AUser, IrcChannel* AChannel,
                             const std::string& Content) {
    const QString line = coloured(7, QStringLiteral("* - ") + nickOf(AUser) +
                                         QStringLiteral(" - ") + fromUtf8(Content));
    const QString channel = messageChannel(AChannel);
    if (channel.isEmpty()) {
        addLine(activeMemo(), line);
        return;
    }
    for (ConversationPage* p : pagesByCaption(channel))
        addLine(p->memo(), line);
}

// A CTCP query to the user (the engine answers it by itself).
void MainWindow::IdIRCCTCPQuery(IrcSession*, IrcUser* User, IrcChannel*, const std::string& Command,
                                const std::string& Args, bool&) {
    addLine(activeMemo(), coloured(12, QStringLiteral("* [") + nickOf(User) +
                                           QStringLiteral("] отправил Вам CTCP запрос : ") +
                                           fromUtf8(Command) + QLatin1Char(' ') + fromUtf8(Args)));
}

// The answer to a CTCP query of the user.
void MainWindow::IdIRCCTCPReply(IrcSession*, IrcUser* AUser, IrcChannel*,
                                const std::string& Command, const std::string& Args) {
    addLine(activeMemo(), coloured(12, QStringLiteral("* [") + nickOf(AUser) +
                                           QStringLiteral("] ответ на CTCP запрос : ") +
                                           fromUtf8(Command) + QLatin1Char(' ') + fromUtf8(Args)));
}

// An invitation: the line, and the join when the settings ask for it. Only a
// single channel name is joined, so an invitation cannot add a key, a second
// channel or "0" (leave every channel) to the join.
void MainWindow::IdIRCInvite(IrcSession*, IrcUser* AUser, const std::string& AChannel) {
    const QString channel = fromUtf8(AChannel);
    addLine(activeMemo(), coloured(6, QStringLiteral("* ") + nickOf(AUser) +
                                          QStringLiteral(" приглашает вас на канал ") + channel));
    if (!m_clientSettings.joinOnInvite)
        return;
    if (!IdIRC->isChannel(AChannel) || AChannel.find_first_of(" ,\a") != std::string::npos)
        return;
    try {
        IdIRC->joinChannel(AChannel);
    } catch (const std::exception& e) {
        addLine(activeMemo(), coloured(4, fromUtf8(e.what())));
    }
}

// A topic (changed, or reported on joining): the line on the channel's pages
// and the topic added to the channel's topic history.
void MainWindow::IdIRCTopic(IrcSession*, IrcUser* AUser, IrcChannel* AChannel, const std::string&,
                            const std::string& ATopic) {
    if (!AChannel)
        return;
    const QString topic = fromUtf8(ATopic);
    const QString line =
        coloured(7, QStringLiteral("* Топик ") + nickOf(AUser) + QLatin1Char(' ') + topic);
    for (ConversationPage* p : pagesByCaption(fromUtf8(AChannel->name))) {
        addLine(p->memo(), line);
        appendTopicHistory(p->caption(), topic);
    }
}

void MainWindow::appendTopicHistory(const QString& channel, const QString& topic) {
    const QString path = m_folder.topicFile(fromUtf8(IdIRC->host()), channel);
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        if (!m_folder.makeFoldersFor(path) || !brevlan::saveTextLines(path, {}))
            return;
    }
    if (topic.isEmpty())
        return;
    bool ok = false;
    const QStringList known = brevlan::loadTextLines(path, &ok);
    if (!ok)
        return;
    for (const QString& t : known)
        if (brevlan::sameText(t, topic))
            return;
    brevlan::appendTextLine(path, topic);
}

// The server confirmed away mode: the label shows.
void MainWindow::IdIRCNowAway(IrcSession*, const std::string&) {
    Irc_Away_Status_Label->show();
}

// The server confirmed the end of away mode: the label hides.
void MainWindow::IdIRCUnAway(IrcSession*, const std::string&) {
    Irc_Away_Status_Label->hide();
}

// A command the engine does not know: ERROR (the server closing the link)
// reconnects; anything else is shown on the active page as it came.
void MainWindow::IdIRCUnknownCommand(IrcSession*, IrcUser* AUser, const std::string& ACommand,
                                     const std::string& AContent) {
    const QString nick = nickOf(AUser);
    const QString command = fromUtf8(ACommand);
    const QString content = fromUtf8(AContent);
    if (brevlan::upperCase(command) == QLatin1String("ERROR")) {
        Reconnect(nick + QLatin1Char(' ') + command + QLatin1Char(' ') + content);
        return;
    }
    if (MessageView* memo = activeMemo())
        memo->lines.append(QStringLiteral(" = ") + nick + QLatin1Char(' ') + command +
                           QLatin1Char(' ') + content);
}
