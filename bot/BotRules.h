// The channel bot: kicks the authors of messages with forbidden words, gives
// operator or voice status to listed nicks when they join, and answers four
// "!" commands typed in a channel.
//
// The bot keeps no settings of its own: every call reads the controls of the
// bot window (BotWindow) as they are at that moment, so a change there takes
// effect at once. Lines go to the server through ChatHost::send, one call
// per line; a failed line is handed to Reconnect by the host and the bot goes
// on with the next step. Display lines go to the main window's pages, log
// lines through ChatHost::IRCLogs.
//
// Common rules of all four calls:
// - Gate: nothing happens unless "Включить бота" and the feature's own check
//   box (kick, operator, voice, or the command's check box) are checked.
// - Scope: in "Для всех каналов" mode every channel; in "Для одного канала"
//   mode only the channel whose name equals the channel edit, letter case
//   ignored (brevlan::sameText).
// - Matching: both sides upper-cased (brevlan::upperCase); the message text
//   has its formatting codes removed first. A pattern matches when it occurs
//   anywhere in the text; an empty pattern matches nothing.
// - List entries: trailing blanks of an entry are removed in the list itself
//   before it is used; entries are taken from the first to the last and every
//   matching entry sends its own line.
#pragma once

#include "bot/ListEntries.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ChatHost;
class QPlainTextEdit;
class BotWindow;

class BotRules : public QObject {
    Q_OBJECT
public:
    // form may be set later (the bot window is created after the main
    // window); without a form the rules do nothing.
    explicit BotRules(ChatHost& host, BotWindow* form = nullptr, QObject* parent = nullptr);
    ~BotRules() override;

    void setForm(BotWindow* form);
    BotWindow* form() const;

    // Pause between two lines of the help command, in milliseconds (1000).
    void setHelpInterval(int milliseconds);
    int helpInterval() const;

    // Channel message or channel action from nick in channel, text as
    // received (with formatting codes): for each forbidden word found, sends
    // "KICK <channel> <nick> :<kick reason>".
    void IrcBotKick(const QString& nick, const QString& text, const QString& channel);

    // Channel message (never an action, a private message or a notice: the
    // caller calls this only for channel messages), text as received.
    // Commands are examined in the order 1..4, each on its own:
    //  1. for each page whose caption equals channel exactly: sends
    //     "PRIVMSG <channel> :^BПользователей на канале <channel> <N>" with N
    //     the entries of that page's nick list, shows the line under the own
    //     nick on that page and logs it;
    //  2. sends "MODE <channel> +v <nick>";
    //  3. sends "MODE <channel> -v <nick>";
    //  4. help: for each enabled command k, for each page whose caption equals
    //     channel exactly, sends "PRIVMSG <channel> :^B<text k> - <caption k>",
    //     shows and logs it; the lines go out helpInterval() apart, paced by a
    //     timer (this call returns after the first line). A second request
    //     while a sequence runs starts a sequence of its own.
    void IrcBotCommands(const QString& nick, const QString& text, const QString& channel);

    // Another user joined channel (which has a page): for each entry of the
    // operator list found in the nick, sends "MODE <channel> +o <nick>".
    void IrcBotOp(const QString& nick, const QString& channel);

    // The same with the voice list and "MODE <channel> +v <nick>".
    void IrcBotVoice(const QString& nick, const QString& channel);

    // Help sequences that still have lines to send.
    int runningHelpSequences() const;

signals:
    // A help sequence has sent its last line and ended.
    void helpSequenceFinished();

private:
    struct HelpSequence;

    bool gateOpen(bool featureChecked) const;
    bool inScope(const QString& channel) const;
    QString ownNick() const;
    void postToPage(const QString& pageName, const QString& channel, const QString& text);
    void startHelp(const QString& channel);
    void stepHelp(HelpSequence* sequence);
    void finishHelp(HelpSequence* sequence);
    void sendModeForList(bool featureChecked, ListEntries& entries, QPlainTextEdit* list,
                         const QString& mode, const QString& nick, const QString& channel);

    ChatHost& m_host;
    QPointer<BotWindow> m_form;
    int m_helpInterval = 1000;
    ListEntries m_kickEntries;
    ListEntries m_opEntries;
    ListEntries m_voiceEntries;
    std::vector<std::unique_ptr<HelpSequence>> m_help;
};
