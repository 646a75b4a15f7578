// Every line the client sends, built in one place. Standard C++ only.
//
// Each builder returns one wire line without its CR LF, as UTF-8. The line
// grammar the builders keep:
//
//   line     = command *( " " middle ) [ " :" trailing ]
//   middle   = any text without blank, CR, LF or NUL, not starting with ':'
//   trailing = any text without CR, LF or NUL
//
// CR, LF and NUL are removed from every argument, so no text (a nick or a
// message that came from the network) can end the line and start another
// command. A middle argument with a blank or a leading ':' would shift the
// parameters after it (or become the trailing one): the builder refuses the
// whole line and returns an empty string, which the send path never writes.
// An empty middle argument is written as it is (two blanks in a row), as the
// client always did.
#pragma once

#include <string>
#include <string_view>

namespace brevlan::irc {

// True for a text that can stand as a middle parameter (empty included).
bool isMiddleParameter(std::string_view text);

// True for a nick a reply may be addressed to: not empty, no blank, ',' or
// control character, no leading ':' and not a channel name.
bool isNickTarget(std::string_view text);

// The text with CR, LF and NUL removed; for lines the user types after '/'
// and for fixed lines ("AWAY", "LINKS", "ADMIN").
std::string raw(std::string_view line);

// --- Registration ------------------------------------------------------------
// "PASS <password>"; the password is the last parameter and is taken as
// typed.
std::string pass(std::string_view password);
// "NICK <nick>".
std::string nick(std::string_view nick);
// "USER <username> <host> <server> :<real name>"; of a username with blanks
// only the first word is sent, and leading ':' are dropped.
std::string user(std::string_view username, std::string_view host, std::string_view server,
                 std::string_view realName);
// Capability negotiation: "CAP LS 302", "CAP REQ :<capabilities>",
// "CAP END".
std::string capList();
std::string capRequest(std::string_view capabilities);
std::string capEnd();
// "AUTHENTICATE <argument>": a mechanism name, a piece of base64 or "+".
std::string authenticate(std::string_view argument);
// "PONG :<token>" and "PING :<token>".
std::string pong(std::string_view token);
std::string ping(std::string_view token);
// "QUIT :<reason>", also when the reason is empty.
std::string quit(std::string_view reason);

// --- Messages ----------------------------------------------------------------
// "PRIVMSG <target> :<text>".
std::string privmsg(std::string_view target, std::string_view text);
// "NOTICE <target> :<text>".
std::string notice(std::string_view target, std::string_view text);
// "PRIVMSG <target> :\x01ACTION <text>\x01".
std::string action(std::string_view target, std::string_view text);
// "PRIVMSG <target> :\x01<word>\x01", or with arguments
// "PRIVMSG <target> :\x01<word> <arguments>\x01"; \x01 is removed from the
// word and the arguments.
std::string ctcpQuery(std::string_view target, std::string_view word,
                      std::string_view arguments = {});
// "NOTICE <target> :\x01<word> <text>\x01" (the blank stays when text is
// empty); \x01 is removed from the word and the text.
std::string ctcpReply(std::string_view target, std::string_view word, std::string_view text);

// --- Channels ----------------------------------------------------------------
// "JOIN <channel> <key>", or "JOIN <channel>" without a key.
std::string join(std::string_view channel, std::string_view key = {});
// "PART <channel> :<reason>", or "PART <channel>" without a reason.
std::string part(std::string_view channel, std::string_view reason = {});
// "KICK <channel> <nick>" and "KICK <channel> <nick> :<reason>" (the second
// also with an empty reason).
std::string kick(std::string_view channel, std::string_view nick);
std::string kick(std::string_view channel, std::string_view nick, std::string_view reason);
// "TOPIC <channel>" asks for the topic; "TOPIC <channel> :<text>" sets it.
std::string topic(std::string_view channel);
std::string topic(std::string_view channel, std::string_view text);
// "MODE <target>" asks for the modes; "MODE <target> <modes>" (an empty modes
// leaves the trailing blank); "MODE <target> <modes> <parameter>" with one
// parameter (a key, a limit, a nick, a mask).
std::string mode(std::string_view target);
std::string mode(std::string_view target, std::string_view modes);
std::string mode(std::string_view target, std::string_view modes, std::string_view parameter);
// "MODE <target> <modes> <parameters>" with several parameters separated by
// single blanks ("+ov a b"), each one a middle parameter; "MODE <target>
// <modes>" when there are none.
std::string modeWithParameters(std::string_view target, std::string_view modes,
                               std::string_view parameters);
// "INVITE <nick> <channel>".
std::string invite(std::string_view nick, std::string_view channel);
// "LIST", or "LIST <filter>" (">100").
std::string list(std::string_view filter = {});
// "NAMES <channel>".
std::string names(std::string_view channel);
// "LINKS" and "ADMIN": the network's servers, the server's administrator.
std::string links();
std::string admin();

// --- Users -------------------------------------------------------------------
// "WHOIS <nick>", "WHOWAS <nick>", "WHO <mask>".
std::string whois(std::string_view nick);
std::string whowas(std::string_view nick);
std::string who(std::string_view mask);
// "AWAY :<text>" sets away; "AWAY" alone ends it.
std::string away(std::string_view text);
std::string away();

// --- Network services --------------------------------------------------------
// "PRIVMSG NICKSERV :IDENTIFY <password>".
std::string identify(std::string_view password);
// "CS INFO <channel> ALL".
std::string channelInfo(std::string_view channel);
// "NS REGISTER <text>" and "CS REGISTER <text>": the words after REGISTER
// (password, mail address, description) are the service's to read.
std::string registerNick(std::string_view text);
std::string registerChannel(std::string_view text);

} // namespace brevlan::irc
