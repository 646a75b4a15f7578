// The main window's handling of every received line before the engine's own
// dispatch: the line limit of the views, the informational numerics shown on
// the active page, the channel list feed, the nick field on a refused nick and
// the replies meant for the channel properties window.
#include "chat/MainWindow.h"

#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "tools/ChannelPropertiesDialog.h"
#include "view/Formatting.h"
#include "view/MessageView.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <array>

using brevlan::fromUtf8;

namespace {

enum class Reply : unsigned char {
    None,
    ListStart,
    ListRow,
    NickInUse,
    Show,
    Names,
    EndOfNames,
    BanEntry,
    ChannelModes
};

// What each three-digit numeric does here; the rest is left to the engine's
// handlers.
constexpr std::array<Reply, 1000> makeReplyTable() {
    std::array<Reply, 1000> t{};
    const int shown[] = {200, 201, 202, 203, 204, 205, 206, 208, 211, 212, 213, 214, 215,
                         216, 218, 219, 221, 241, 242, 243, 244, 251, 252, 253, 254, 255,
                         256, 257, 258, 259, 261, 300, 301, 302, 303, 305, 306, 311, 312,
                         313, 314, 315, 317, 318, 319, 341, 342, 351, 352, 364, 365, 369,
                         371, 372, 374, 375, 376, 381, 382, 391, 392, 393, 394, 395};
    for (int n : shown)
        t[size_t(n)] = Reply::Show;
    t[321] = Reply::ListStart;
    t[322] = Reply::ListRow;
    t[433] = Reply::NickInUse;
    t[353] = Reply::Names;
    t[366] = Reply::EndOfNames;
    t[367] = Reply::BanEntry;
    t[324] = Reply::ChannelModes;
    return t;
}
constexpr std::array<Reply, 1000> kReplies = makeReplyTable();

Reply replyOf(const std::string& command) {
    if (command.size() != 3)
        return Reply::None;
    int n = 0;
    for (char c : command) {
        if (c < '0' || c > '9')
            return Reply::None;
        n = n * 10 + (c - '0');
    }
    return kReplies[size_t(n)];
}

// The parameter text without its first parameter (our own nick).
QString replyTextOf(const QString& content) {
    const qsizetype blank = content.indexOf(QLatin1Char(' '));
    return blank < 0 ? content : content.mid(blank + 1);
}

QString firstWord(const QString& text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

} // namespace

struct LineLimitState {
    QHash<MessageView*, bool> pending;
    int limit = -1;
    bool trimming = false;
};

void MainWindow::bindReplyEvents() {
    m_lineLimit = std::make_shared<LineLimitState>();
    IdIRC->onRaw = [this](IrcSession* s, IrcUser* u, const std::string& cmd,
                          const std::string& content,
                          bool& suppress) { IdIRCRaw(s, u, cmd, content, suppress); };
    // Every view is watched so the line limit only looks at views that changed.
    connect(this, &MainWindow::pageCreated, this,
            [this](ConversationPage* p) { watchLineLimit(p->memo()); });
    watchLineLimit(channelListPage->memo());
}

void MainWindow::watchLineLimit(MessageView* memo) {
    if (!memo)
        return;
    auto changed = [state = m_lineLimit, memo] {
        if (!state->trimming)
            state->pending.insert(memo, true);
    };
    connect(memo, &MessageView::linesChanged, memo, changed);
    connect(memo, &QObject::destroyed, memo,
            [state = m_lineLimit, memo] { state->pending.remove(memo); });
    m_lineLimit->pending.insert(memo, true);
}

int MainWindow::lineLimit() const {
    return m_clientSettings.maxLines;
}

void MainWindow::trimView(MessageView* memo, int limit) {
    int count = memo->lines.count();
    while (count > limit) {
        memo->lines.removeAt(0);
        const int left = memo->lines.count();
        if (left >= count)
            break; // nothing more can be taken away
        count = left;
    }
}

void MainWindow::trimViews() {
    LineLimitState& state = *m_lineLimit;
    const int limit = lineLimit();
    state.trimming = true;
    if (limit != state.limit) {
        // A new limit applies to every view.
        state.limit = limit;
        state.pending.clear();
        for (int i = 0; i < pageCount(); ++i)
            if (MessageView* memo = page(i)->memo())
                trimView(memo, limit);
    } else if (!state.pending.isEmpty()) {
        const QList<MessageView*> pending = state.pending.keys();
        state.pending.clear();
        for (MessageView* memo : pending)
            trimView(memo, limit);
    }
    state.trimming = false;
}

// Every received line, before the engine handles it: trims the views, then
// acts on the numerics of the table above. Never suppresses the line.
void MainWindow::IdIRCRaw(IrcSession*, IrcUser*, const std::string& ACommand,
                          const std::string& AContent, bool&) {
    trimViews();
    const Reply reply = replyOf(ACommand);
    if (reply == Reply::None)
        return;
    const QString text = replyTextOf(fromUtf8(AContent));
    switch (reply) {
    case Reply::None:
        break;
    case Reply::ListStart:
        if (!isPageTabVisible(channelListPage)) {
            setPageTabVisible(channelListPage, true);
            channelListPage->memo()->clear();
            Irc_PageControl->setCurrentIndex(1);
        }
        channelListClear();
        break;
    case Reply::ListRow:
        channelListAdd(text);
        break;
    case Reply::NickInUse:
        // While registering the engine goes on with the alternative nick; after
        // the welcome a refused nick change leaves the nick as it is.
        if (IdIRC->linkState() == lsRegistering)
            Irc_Nik_Edit->setText(fromUtf8(IdIRC->altNick()));
        break;
    case Reply::Show:
        addLine(activeMemo(), text);
        break;
    case Reply::Names: {
        const QString names = text.mid(2);
        if (!brevlan::sameText(firstWord(names), activeCaption()))
            addLine(activeMemo(), names);
        break;
    }
    case Reply::EndOfNames:
        if (!brevlan::sameText(firstWord(text), activeCaption()))
            addLine(activeMemo(), text);
        break;
    case Reply::BanEntry:
        if (IrcChannelSettingsForm && IrcChannelSettingsForm->isShowing())
            IrcChannelSettingsForm->banListReply(text);
        else
            addLine(activeMemo(), text);
        break;
    case Reply::ChannelModes:
        if (IrcChannelSettingsForm && IrcChannelSettingsForm->isShowing())
            IrcChannelSettingsForm->channelModeReply(text);
        break;
    }
}
