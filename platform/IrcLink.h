// irc:// and ircs:// links, as browsers and chat pages hand them to an IRC
// client:
//
//   irc://host[:port]/[#]channel[,#other...][?key[,key...]]
//   irc://host[:port]/nick,isnick
//   ircs://host[:port]/...        (TLS; default port 6697)
//
// Percent-encoding is decoded (%23 is '#'); a channel named without a
// channel prefix gets '#'; the flags "needkey" and "needpass" are ignored.
#pragma once

#include <QString>
#include <QStringList>

namespace brevlan {

struct IrcLink {
    bool tls = false;
    QString host;
    quint16 port = 0;
    QStringList channels; // to join, in order
    QStringList keys;     // keys for the first channels, in order
    QString nick;         // a private conversation to open (",isnick")
};

struct IrcLinkResult {
    IrcLink link;
    QString error; // a Russian message when the link cannot be used
    bool ok() const { return error.isEmpty(); }
};

IrcLinkResult parseIrcLink(const QString& text);

} // namespace brevlan
