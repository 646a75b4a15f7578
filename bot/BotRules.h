// The channel bot: kicks the authors of messages with forbidden words, gives
// operator or voice status to listed nicks when they join, and answers four
// "!" commands typed in a channel.
//
// The bot acts on the settings in force (BotSettings, handed in by the bot
// window whenever they change), so a change there takes effect at once. Lines
// go to the server through the line sender as automatic lines, one call per
// line; a failed line is handed to Reconnect by the sender and the bot goes on
// with the next step. Display lines go to the main window's pages, log lines
// to the conversation logs.
//
// Common rules of all four calls:
// - Gate: nothing happens unless "Включить бота" and the feature's own switch
//   (kick, operator, voice, or the command's switch) are on.
// - Scope: in "Для всех каналов" mode every channel; in "Для одного канала"
//   mode only the channel whose name equals the configured one, letter case
//   ignored (brevlan::sameText).
// - Matching: both sides upper-cased (brevlan::upperCase); the message text
//   has its formatting codes removed first. A pattern matches when it occurs
//   anywhere in the text; an empty pattern matches nothing.
// - List entries: trailing blanks of an entry are not part of it; entries are
//   taken from the first to the last and every matching entry sends its own
//   line.
//
// Guards against loops between bots (two clients with the bot on in one
// channel would otherwise answer each other's answers for ever):
// - a message that has the form of a bot answer (a user count line, or a help
//   line "<text> - <description of a command>") is never answered;
// - each command is answered at most once per channel within answerPause()
//   (3 s);
// - one help sequence runs per channel at a time.
#pragma once

#include "bot/BotSettings.h"
#include "bot/ListEntries.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace brevlan {
class ConnectionState;
class LineSender;
class LogAppender;
class PageDirectory;
class PageWriter;
} // namespace brevlan

// What the bot asks of the main window.
struct BotServices {
    brevlan::LineSender& sender;
    const brevlan::ConnectionState& connection;
    const brevlan::PageDirectory& pages;
    brevlan::PageWriter& writer;
    brevlan::LogAppender& logs;
};

class BotRules : public QObject {
    Q_OBJECT
public:
    // A monotonic clock in milliseconds.
    using Clock = std::function<qint64()>;

    // Until settings are handed in, the defaults (bot off) are in force.
    explicit BotRules(const BotServices& services, QObject* parent = nullptr);
    ~BotRules() override;

    // The settings in force from now on.
    void setSettings(const BotSettings& settings);
    const BotSettings& settings() const { return m_settings; }

    // Pause between two lines of the help command, in milliseconds (1000).
    void setHelpInterval(int milliseconds);
    int helpInterval() const;

    // The shortest time between two answers to one command in one channel,
    // in milliseconds (3000), and the clock it is measured with.
    void setAnswerPause(int milliseconds);
    int answerPause() const;
    void setClock(Clock clock);

    // True when text (formatting codes removed) has the form of one of the
    // bot's own answers: a user count line or a help line.
    static bool isBotAnswer(const QString& text);

    // Channel message or channel action from nick in channel, text as
    // received (with formatting codes): for each forbidden word found, sends
    // "KICK <channel> <nick> :<kick reason>".
    void kickForWords(const QString& nick, const QString& text, const QString& channel);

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
    //     timer (this call returns after the first line). A request while a
    //     sequence runs in the same channel is not answered.
    void answerCommand(const QString& nick, const QString& text, const QString& channel);

    // Another user joined channel (which has a page): for each entry of the
    // operator list found in the nick, sends "MODE <channel> +o <nick>".
    void giveOperator(const QString& nick, const QString& channel);

    // The same with the voice list and "MODE <channel> +v <nick>".
    void giveVoice(const QString& nick, const QString& channel);

    // Help sequences that still have lines to send.
    int runningHelpSequences() const;

signals:
    // A help sequence has sent its last line and ended.
    void helpSequenceFinished();

private:
    struct HelpSequence;

    bool gateOpen(bool featureOn) const;
    bool inScope(const QString& channel) const;
    bool answeredRecently(int command, const QString& channel);
    bool helpRunningIn(const QString& channel) const;
    void postToPage(const QString& pageName, const QString& channel, const QString& text);
    void startHelp(const QString& channel);
    void stepHelp(HelpSequence* sequence);
    void finishHelp(HelpSequence* sequence);
    void sendModeForList(bool featureOn, const ListEntries& entries, const QString& mode,
                         const QString& nick, const QString& channel);

    BotServices m_services;
    BotSettings m_settings;
    ListEntries m_kickEntries;
    ListEntries m_opEntries;
    ListEntries m_voiceEntries;
    std::array<QString, BotSettings::CommandCount> m_upperCommands;
    int m_helpInterval = 1000;
    int m_answerPause = 3000;
    Clock m_clock;
    // "<command><upper-cased channel>" -> when that command was last answered there.
    QHash<QString, qint64> m_lastAnswers;
    std::vector<std::unique_ptr<HelpSequence>> m_help;
};
