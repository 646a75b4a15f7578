#include "bot/BotRules.h"

#include "engine/IrcCommands.h"
#include "platform/QtText.h"
#include "view/ConnectionState.h"
#include "view/Formatting.h"
#include "view/LineSender.h"
#include "view/LogAppender.h"
#include "view/PageDirectory.h"
#include "view/PageWriter.h"

#include <QTimer>

#include <algorithm>
#include <bitset>
#include <chrono>

namespace irc = brevlan::irc;
using brevlan::toUtf8;

namespace {

const QChar kBold(0x02);
const QChar kColor(0x03);

// The start of the answer to the user count command.
const QString kUserCountText = QStringLiteral("Пользователей на канале ");
// Past this many remembered answers, the ones older than the pause are dropped.
constexpr qsizetype kRememberedAnswers = 256;

qint64 steadyMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// True when upperPattern occurs in upperText, both upper-cased already. An
// empty pattern matches nothing.
bool contains(const QString& upperText, const QString& upperPattern) {
    return !upperPattern.isEmpty() && upperText.contains(upperPattern);
}

// The pairs of neighbouring characters of a text, hashed into a bit set: a
// pattern one of whose pairs is missing cannot occur in the text, which rules
// out almost every entry of a long word list with one look-up, so a message
// costs about the same however long the list is.
class PairIndex {
public:
    explicit PairIndex(const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            m_pairs.set(slot(text[i], text[i + 1]));
    }
    bool mayContain(const QString& pattern) const {
        for (qsizetype i = 0; i + 1 < pattern.size(); ++i) {
            if (!m_pairs.test(slot(pattern[i], pattern[i + 1])))
                return false;
        }
        return true;
    }

private:
    static std::size_t slot(QChar a, QChar b) {
        return (std::size_t(a.unicode()) * 40503u ^ std::size_t(b.unicode())) & (kSlots - 1);
    }
    static constexpr std::size_t kSlots = 4096;
    std::bitset<kSlots> m_pairs;
};

} // namespace

// One running help answer: the channel it answers in, the command whose line
// comes next and, while that command's lines go out, the pages still to get one.
struct BotRules::HelpSequence {
    QString channel;
    int command = 1;
    QStringList pages;
    QTimer* timer = nullptr;
};

BotRules::BotRules(const BotServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_clock(steadyMilliseconds) {
    setSettings(BotSettings());
}

BotRules::~BotRules() = default;

void BotRules::setSettings(const BotSettings& settings) {
    // The lists are worked out again only when they changed (the empty lists
    // of the defaults need no entries).
    if (settings.kickWords != m_settings.kickWords)
        m_kickEntries = ListEntries(settings.kickWords.lines);
    if (settings.opNicks != m_settings.opNicks)
        m_opEntries = ListEntries(settings.opNicks.lines);
    if (settings.voiceNicks != m_settings.voiceNicks)
        m_voiceEntries = ListEntries(settings.voiceNicks.lines);
    for (int i = 0; i < BotSettings::CommandCount; ++i)
        m_upperCommands[size_t(i)] = brevlan::upperCase(settings.commandText[size_t(i)]);
    m_settings = settings;
}

void BotRules::setHelpInterval(int milliseconds) {
    m_helpInterval = std::max(0, milliseconds);
}
int BotRules::helpInterval() const {
    return m_helpInterval;
}

void BotRules::setAnswerPause(int milliseconds) {
    m_answerPause = std::max(0, milliseconds);
}
int BotRules::answerPause() const {
    return m_answerPause;
}
void BotRules::setClock(Clock clock) {
    m_clock = clock ? std::move(clock) : Clock(steadyMilliseconds);
}

int BotRules::runningHelpSequences() const {
    return int(m_help.size());
}

bool BotRules::isBotAnswer(const QString& text) {
    if (text.startsWith(kUserCountText, Qt::CaseInsensitive))
        return true;
    for (int k = 1; k <= BotSettings::CommandCount; ++k) {
        if (text.endsWith(QStringLiteral(" - ") + BotSettings::commandCaption(k),
                          Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool BotRules::gateOpen(bool featureOn) const {
    return featureOn && m_settings.on;
}

bool BotRules::inScope(const QString& channel) const {
    if (m_settings.allChannels)
        return true;
    return m_settings.oneChannel && brevlan::sameText(channel, m_settings.channelName);
}

// True when command was answered in channel less than the pause ago;
// otherwise this answer is remembered and false is returned.
bool BotRules::answeredRecently(int command, const QString& channel) {
    const qint64 now = m_clock();
    const QString key = QString::number(command) + brevlan::upperCase(channel);
    const auto it = m_lastAnswers.constFind(key);
    if (it != m_lastAnswers.cend() && now - it.value() < m_answerPause)
        return true;
    if (m_lastAnswers.size() >= kRememberedAnswers)
        m_lastAnswers.removeIf(
            [&](const auto& entry) { return now - entry.value() >= m_answerPause; });
    m_lastAnswers.insert(key, now);
    return false;
}

bool BotRules::helpRunningIn(const QString& channel) const {
    return std::any_of(m_help.begin(), m_help.end(), [&](const auto& sequence) {
        return brevlan::sameText(sequence->channel, channel);
    });
}

void BotRules::kickForWords(const QString& nick, const QString& text, const QString& channel) {
    if (!gateOpen(m_settings.kick))
        return;
    const QString upperText = brevlan::upperCase(stripFormatting(text));
    const PairIndex pairs(upperText);
    // A copy (shared, not copied): a nested call that hands in new settings
    // cannot pull the entries from under this loop.
    const QStringList entries = m_kickEntries.upper();
    for (const QString& entry : entries) {
        if (!pairs.mayContain(entry) || !contains(upperText, entry) || !inScope(channel))
            continue;
        // The reason is read for every line: it is the one in force at this moment.
        m_services.sender.send(
            irc::kick(toUtf8(channel), toUtf8(nick), toUtf8(m_settings.kickReason)),
            brevlan::SendKind::Automatic);
    }
}

void BotRules::sendModeForList(bool featureOn, const ListEntries& entries, const QString& mode,
                               const QString& nick, const QString& channel) {
    if (!gateOpen(featureOn))
        return;
    const QString upperNick = brevlan::upperCase(nick);
    const QStringList upperEntries = entries.upper();
    for (const QString& entry : upperEntries) {
        if (contains(upperNick, entry) && inScope(channel))
            m_services.sender.send(irc::mode(toUtf8(channel), toUtf8(mode), toUtf8(nick)),
                                   brevlan::SendKind::Automatic);
    }
}

void BotRules::giveOperator(const QString& nick, const QString& channel) {
    sendModeForList(m_settings.op, m_opEntries, QStringLiteral("+o"), nick, channel);
}

void BotRules::giveVoice(const QString& nick, const QString& channel) {
    sendModeForList(m_settings.voice, m_voiceEntries, QStringLiteral("+v"), nick, channel);
}

void BotRules::answerCommand(const QString& nick, const QString& text, const QString& channel) {
    if (!m_settings.on)
        return;
    const QString plain = stripFormatting(text);
    // Another bot's answer (or this bot's own, come back) is never answered.
    if (isBotAnswer(plain))
        return;
    const QString upperText = brevlan::upperCase(plain);
    auto triggered = [&](int k) {
        return gateOpen(m_settings.commandOn[size_t(k - 1)]) && inScope(channel) &&
               contains(upperText, m_upperCommands[size_t(k - 1)]) && !answeredRecently(k, channel);
    };

    if (triggered(1)) {
        for (const QString& page : m_services.pages.exactCaptionPages(channel)) {
            postToPage(page, channel,
                       kUserCountText + channel + QLatin1Char(' ') +
                           QString::number(m_services.pages.pageNickCount(page)));
        }
    }
    if (triggered(2))
        m_services.sender.send(irc::mode(toUtf8(channel), "+v", toUtf8(nick)),
                               brevlan::SendKind::Automatic);
    if (triggered(3))
        m_services.sender.send(irc::mode(toUtf8(channel), "-v", toUtf8(nick)),
                               brevlan::SendKind::Automatic);
    if (triggered(4) && !helpRunningIn(channel))
        startHelp(channel);
}

// Sends text in bold to channel, shows it on the page under the own nick and
// logs it. The display and log lines are written even when the send failed.
void BotRules::postToPage(const QString& pageName, const QString& channel, const QString& text) {
    m_services.sender.send(irc::privmsg(toUtf8(channel), toUtf8(kBold + text)),
                           brevlan::SendKind::Automatic);
    const QString nick = m_services.connection.ownNick();
    m_services.writer.addNamedPageLine(pageName, kColor + QStringLiteral("1<") + nick +
                                                     QStringLiteral("> ") + kBold + text);
    m_services.logs.appendLog(channel, nick, text);
}

// The help answer: one line per enabled command, helpInterval() apart. The
// sequence reads the settings as it goes (a command enabled or disabled while
// it runs counts from then on) and keeps its own position.
void BotRules::startHelp(const QString& channel) {
    auto sequence = std::make_unique<HelpSequence>();
    sequence->channel = channel;
    sequence->timer = new QTimer(this);
    sequence->timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the lines must be a full interval apart.
    sequence->timer->setTimerType(Qt::PreciseTimer);
    HelpSequence* raw = sequence.get();
    connect(raw->timer, &QTimer::timeout, this, [this, raw] { stepHelp(raw); });
    m_help.push_back(std::move(sequence));
    stepHelp(raw);
}

void BotRules::stepHelp(HelpSequence* sequence) {
    while (sequence->command <= BotSettings::CommandCount) {
        const int k = sequence->command;
        if (sequence->pages.isEmpty()) {
            if (m_settings.commandOn[size_t(k - 1)])
                sequence->pages = m_services.pages.exactCaptionPages(sequence->channel);
            if (sequence->pages.isEmpty()) {
                ++sequence->command;
                continue;
            }
        }
        const QString page = sequence->pages.takeFirst();
        if (sequence->pages.isEmpty())
            ++sequence->command;
        postToPage(page, sequence->channel,
                   m_settings.commandText[size_t(k - 1)] + QStringLiteral(" - ") +
                       BotSettings::commandCaption(k));
        sequence->timer->start(m_helpInterval);
        return;
    }
    finishHelp(sequence);
}
void BotRules::finishHelp(HelpSequence* sequence) {
    auto it = std::find_if(m_help.begin(), m_help.end(),
                           [&](const auto& s) { return s.get() == sequence; });
    if (it == m_help.end())
        return;
    // This may run inside the timer's own signal: the timer goes once that returns.
    QTimer* timer = (*it)->timer;
    timer->disconnect(this);
    timer->deleteLater();
    m_help.erase(it);
    emit helpSequenceFinished();
}
