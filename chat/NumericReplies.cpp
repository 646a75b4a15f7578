#include "chat/NumericReplies.h"

#include "chat/ChannelListController.h"
#include "chat/DisplayLine.h"
#include "chat/LineLimit.h"
#include "chat/PageSet.h"
#include "engine/IrcSession.h"
#include "platform/IrcSessionSignals.h"
#include "platform/QtText.h"
#include "tools/ChannelPropertiesDialog.h"

using brevlan::fromUtf8;

NumericReplies::NumericReplies(IrcSessionSignals& events, PageSet& pages,
                               ChannelListController& channelList, LineLimit& lineLimit,
                               QObject* parent)
    : QObject(parent), m_engine(events.session()), m_pages(pages) {
    using Events = IrcSessionSignals;
    // Every received line, before the engine handles it: the views keep
    // their line limit.
    connect(&events, &Events::rawLine, this,
            [&lineLimit](IrcUser*, const std::string&, const std::string&, bool&) {
                lineLimit.trimViews();
            });
    // 321 starts a listing, 322 is one row (the reply without our nick).
    connect(&events, &Events::channelListStarted, &channelList,
            &ChannelListController::startListing);
    connect(&events, &Events::channelListEntry, &channelList,
            [&channelList](const ChannelListEntry& entry) {
                channelList.addRow(fromUtf8(entry.replyText));
            });
    // 433 while registering: the engine goes on with the alternative nick;
    // after the welcome a refused nick change leaves the nick as it is.
    connect(&events, &Events::errorReceived, this,
            [this](IrcUser*, const std::string& numeric, const std::string&) {
                if (numeric == "433" && m_engine.linkState() == LinkState::Registering)
                    emit nickReplaced(fromUtf8(m_engine.altNick()));
            });
    // WHOIS, MOTD, LUSERS and the other informational replies.
    connect(&events, &Events::serverReply, this,
            [this](IrcUser*, int, const std::string& text) { showOnActivePage(text); });
    // 353 without its channel type ("= ", "* ", "@ "), and 366.
    connect(&events, &Events::namesReply, this, [this](IrcChannel*, const NamesReply& reply) {
        showUnlessActive(reply.channel,
                         reply.replyText.size() > 2 ? reply.replyText.substr(2) : std::string());
    });
    connect(&events, &Events::endOfNames, this,
            [this](IrcChannel*, const std::string& channel, const std::string& text) {
                showUnlessActive(channel, text);
            });
    // 367 and 324 go to the channel properties window while it is shown.
    connect(&events, &Events::banListEntry, this, [this](IrcChannel*, const BanListEntry& entry) {
        if (propertiesShowing())
            m_channelProperties->banListReply(fromUtf8(entry.replyText));
        else
            showOnActivePage(entry.replyText);
    });
    connect(&events, &Events::channelModeIs, this,
            [this](IrcChannel*, const std::string&, const std::vector<brevlan::ModeChange>&,
                   const std::string& text) {
                if (propertiesShowing())
                    m_channelProperties->channelModeReply(fromUtf8(text));
            });
}

void NumericReplies::setChannelProperties(ChannelPropertiesDialog* dialog) {
    m_channelProperties = dialog;
}

bool NumericReplies::propertiesShowing() const {
    return m_channelProperties && m_channelProperties->isShowing();
}

void NumericReplies::showOnActivePage(const std::string& replyText) {
    addLine(m_pages.activeView(), fromUtf8(replyText));
}

void NumericReplies::showUnlessActive(const std::string& channel, const std::string& replyText) {
    if (!brevlan::sameText(fromUtf8(channel), m_pages.activeCaption()))
        showOnActivePage(replyText);
}
