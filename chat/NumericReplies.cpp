#include "chat/NumericReplies.h"

#include "chat/ChannelListController.h"
#include "chat/DisplayLine.h"
#include "chat/LineLimit.h"
#include "chat/PageSet.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "tools/ChannelPropertiesDialog.h"
#include "view/Formatting.h"
#include "view/MessageView.h"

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

NumericReplies::NumericReplies(IrcSession& engine, PageSet& pages,
                               ChannelListController& channelList, LineLimit& lineLimit,
                               QObject* parent)
    : QObject(parent), m_engine(engine), m_pages(pages), m_channelList(channelList),
      m_lineLimit(lineLimit) {
    engine.onRaw = [this](IrcSession*, IrcUser*, const std::string& command,
                          const std::string& content, bool&) { onRawLine(command, content); };
}

void NumericReplies::setChannelProperties(ChannelPropertiesDialog* dialog) {
    m_channelProperties = dialog;
}

void NumericReplies::onRawLine(const std::string& command, const std::string& content) {
    m_lineLimit.trimViews();
    const Reply reply = replyOf(command);
    if (reply == Reply::None)
        return;
    const QString text = replyTextOf(fromUtf8(content));
    MessageView* active = m_pages.activeView();
    auto show = [active](const QString& line) { addLine(active, line); };
    const bool toProperties = m_channelProperties && m_channelProperties->isShowing();
    switch (reply) {
    case Reply::None:
        break;
    case Reply::ListStart:
        m_channelList.startListing();
        break;
    case Reply::ListRow:
        m_channelList.addRow(text);
        break;
    case Reply::NickInUse:
        // While registering the engine goes on with the alternative nick; after
        // the welcome a refused nick change leaves the nick as it is.
        if (m_engine.linkState() == lsRegistering)
            emit nickReplaced(fromUtf8(m_engine.altNick()));
        break;
    case Reply::Show:
        show(text);
        break;
    case Reply::Names: {
        const QString names = text.mid(2);
        if (!brevlan::sameText(firstWord(names), m_pages.activeCaption()))
            show(names);
        break;
    }
    case Reply::EndOfNames:
        if (!brevlan::sameText(firstWord(text), m_pages.activeCaption()))
            show(text);
        break;
    case Reply::BanEntry:
        if (toProperties)
            m_channelProperties->banListReply(text);
        else
            show(text);
        break;
    case Reply::ChannelModes:
        if (toProperties)
            m_channelProperties->channelModeReply(text);
        break;
    }
}
