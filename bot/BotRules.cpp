#include "bot/BotRules.h"

#include "bot/BotWindow.h"
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "view/ChatHost.h"
#include "view/Formatting.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <bitset>

namespace irc = brevlan::irc;
using brevlan::toUtf8;

namespace {

const QChar kBold(0x02);
const QChar kColor(0x03);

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

BotRules::BotRules(ChatHost& host, BotWindow* form, QObject* parent)
    : QObject(parent), m_host(host), m_form(form) {}

BotRules::~BotRules() = default;

void BotRules::setForm(BotWindow* form) {
    m_form = form;
}
BotWindow* BotRules::form() const {
    return m_form;
}

void BotRules::setHelpInterval(int milliseconds) {
    m_helpInterval = std::max(0, milliseconds);
}
int BotRules::helpInterval() const {
    return m_helpInterval;
}

int BotRules::runningHelpSequences() const {
    return int(m_help.size());
}

bool BotRules::gateOpen(bool featureChecked) const {
    return m_form && featureChecked && m_form->botCheckBox()->isChecked();
}

bool BotRules::inScope(const QString& channel) const {
    if (m_form->allChannelsRadio()->isChecked())
        return true;
    return m_form->oneChannelRadio()->isChecked() &&
           brevlan::sameText(channel, m_form->channelEdit()->text());
}

QString BotRules::ownNick() const {
    return brevlan::fromUtf8(m_host.engine().nick());
}

void BotRules::IrcBotKick(const QString& nick, const QString& text, const QString& channel) {
    if (!gateOpen(m_form && m_form->kickCheckBox()->isChecked()))
        return;
    const QString upperText = brevlan::upperCase(stripFormatting(text));
    const PairIndex pairs(upperText);
    // A copy (shared, not copied): a nested call that works the list out again
    // cannot pull the entries from under this loop.
    const QStringList entries = m_kickEntries.upperEntries(m_form->kickMemo());
    for (const QString& entry : entries) {
        if (!pairs.mayContain(entry) || !contains(upperText, entry) || !inScope(channel))
            continue;
        // The reason is read for every line: it is the edit's text of this moment.
        m_host.send(
            irc::kick(toUtf8(channel), toUtf8(nick), toUtf8(m_form->kickReasonEdit()->text())),
            brevlan::SendKind::Automatic);
    }
}

void BotRules::sendModeForList(bool featureChecked, ListEntries& entries, QPlainTextEdit* list,
                               const QString& mode, const QString& nick, const QString& channel) {
    if (!gateOpen(featureChecked))
        return;
    const QString upperNick = brevlan::upperCase(nick);
    const QStringList upperEntries = entries.upperEntries(list);
    for (const QString& entry : upperEntries) {
        if (contains(upperNick, entry) && inScope(channel))
            m_host.send(irc::mode(toUtf8(channel), toUtf8(mode), toUtf8(nick)),
                        brevlan::SendKind::Automatic);
    }
}

void BotRules::IrcBotOp(const QString& nick, const QString& channel) {
    if (m_form)
        sendModeForList(m_form->opCheckBox()->isChecked(), m_opEntries, m_form->opMemo(),
                        QStringLiteral("+o"), nick, channel);
}

void BotRules::IrcBotVoice(const QString& nick, const QString& channel) {
    if (m_form)
        sendModeForList(m_form->voiceCheckBox()->isChecked(), m_voiceEntries, m_form->voiceMemo(),
                        QStringLiteral("+v"), nick, channel);
}

void BotRules::IrcBotCommands(const QString& nick, const QString& text, const QString& channel) {
    if (!m_form)
        return;
    const QString upperText = brevlan::upperCase(stripFormatting(text));
    auto triggered = [&](int k) {
        return gateOpen(m_form->commandCheckBox(k)->isChecked()) && inScope(channel) &&
               contains(upperText, brevlan::upperCase(m_form->commandEdit(k)->text()));
    };

    if (triggered(1)) {
        for (const QString& page : m_host.exactCaptionPages(channel)) {
            postToPage(page, channel,
                       QStringLiteral("Пользователей на канале ") + channel + QLatin1Char(' ') +
                           QString::number(m_host.pageNickCount(page)));
        }
    }
    if (triggered(2))
        m_host.send(irc::mode(toUtf8(channel), "+v", toUtf8(nick)), brevlan::SendKind::Automatic);
    if (triggered(3))
        m_host.send(irc::mode(toUtf8(channel), "-v", toUtf8(nick)), brevlan::SendKind::Automatic);
    if (triggered(4))
        startHelp(channel);
}

// Sends text in bold to channel, shows it on the page under the own nick and
// logs it. The display and log lines are written even when the send failed.
void BotRules::postToPage(const QString& pageName, const QString& channel, const QString& text) {
    m_host.send(irc::privmsg(toUtf8(channel), toUtf8(kBold + text)), brevlan::SendKind::Automatic);
    const QString nick = ownNick();
    m_host.addNamedPageLine(pageName, kColor + QStringLiteral("1<") + nick + QStringLiteral("> ") +
                                          kBold + text);
    m_host.IRCLogs(channel, nick, text);
}

// The help answer: one line per enabled command, helpInterval() apart. The
// sequence reads the window as it goes (a command enabled or disabled while
// it runs counts from then on) and keeps its own position, so several
// sequences can run side by side, each in its own order.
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
    while (m_form && sequence->command <= 4) {
        const int k = sequence->command;
        if (sequence->pages.isEmpty()) {
            if (m_form->commandCheckBox(k)->isChecked())
                sequence->pages = m_host.exactCaptionPages(sequence->channel);
            if (sequence->pages.isEmpty()) {
                ++sequence->command;
                continue;
            }
        }
        const QString page = sequence->pages.takeFirst();
        if (sequence->pages.isEmpty())
            ++sequence->command;
        postToPage(page, sequence->channel,
                   m_form->commandEdit(k)->text() + QStringLiteral(" - ") +
                       m_form->commandCheckBox(k)->text());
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
