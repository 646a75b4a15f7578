/*
 * Builds each wire line by plain string assembly; nothing here keeps state or writes to the
 * connection. Commands whose parameters have fixed places go through build(), which checks every
 * middle parameter as it is appended. CTCP texts are wrapped by ctcp() first and then handed to
 * build() as the trailing parameter. Commands whose tail the receiver splits itself go through
 * withTail(), which filters the text but does not check it for blanks. A refusal travels up as an
 * empty string, so code that appends to a result has to test it for empty first.
 */
#include "engine/IrcCommands.h"

#include <initializer_list>

namespace brevlan::irc {

namespace {

constexpr char kCtcp = '\x01';

bool endsLine(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// Filtering single bytes is sound for UTF-8: the bytes of a multibyte character are 0x80 or above
// and never equal CR, LF or NUL. The text around a removed byte closes up, so "a\r\nb" becomes
// "ab".
void appendSafe(std::string& out, std::string_view text) {
    for (char c : text)
        if (!endsLine(c))
            out.push_back(c);
}

// The text without \x01, so an argument cannot close a CTCP text early.
void appendCtcpSafe(std::string& out, std::string_view text) {
    for (char c : text)
        if (!endsLine(c) && c != kCtcp)
            out.push_back(c);
}

// command, then each middle parameter after one blank; empty when a middle
// parameter would shift the ones after it.
std::string build(std::string_view command, std::initializer_list<std::string_view> middles) {
    std::string out(command);
    for (std::string_view middle : middles) {
        out.push_back(' ');
        // The check below looks at the filtered text, not at the argument as passed: "\r:x" starts
        // with a colon only once the CR is gone.
        const std::size_t start = out.size();
        appendSafe(out, middle);
        if (!isMiddleParameter(std::string_view(out).substr(start)))
            return {};
    }
    return out;
}

// build(), then " :" and the trailing parameter.
std::string build(std::string_view command, std::initializer_list<std::string_view> middles,
                  std::string_view trailing) {
    std::string out = build(command, middles);
    // Appending to a refused head would turn the refusal into a line that starts with " :".
    if (out.empty())
        return out;
    out += " :";
    appendSafe(out, trailing);
    return out;
}

// "<command> <target> :\x01<word>[ <text>]\x01".
std::string ctcp(std::string_view command, std::string_view target, std::string_view word,
                 std::string_view text, bool blank) {
    // Both delimiters are added outside the filter, so they are the only \x01 in the result.
    // build() filters the text once more but lets \x01 through. Target "bob", word "PING" and text
    // "12" with blank set give "PRIVMSG bob :\x01PING 12\x01" when the command is PRIVMSG.
    std::string inner(1, kCtcp);
    appendCtcpSafe(inner, word);
    if (blank)
        inner.push_back(' ');
    appendCtcpSafe(inner, text);
    inner.push_back(kCtcp);
    return build(command, {target}, inner);
}

// "<command> <text>" with the text taken as the service reads it.
std::string withTail(std::string_view command, std::string_view text) {
    // Blanks and a leading colon in the text are kept, and since the command is always there the
    // result is never empty: this path cannot refuse a line.
    std::string out(command);
    out.push_back(' ');
    appendSafe(out, text);
    return out;
}

} // namespace

// A colon counts only at the front: "a:b" passes, ":ab" does not. CR, LF and NUL are not tested,
// so the text must be filtered before.
bool isMiddleParameter(std::string_view text) {
    return text.find(' ') == std::string_view::npos && (text.empty() || text.front() != ':');
}

bool isNickTarget(std::string_view text) {
    if (text.empty() || text.front() == ':')
        return false;
    switch (text.front()) {
    case '#':
    case '&':
    case '!':
    case '+':
        return false;
    default:
        break;
    }
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative, and
    // every non-ASCII nick would be rejected as holding a control character.
    for (char c : text)
        if (c == ' ' || c == ',' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// Input made only of CR, LF and NUL comes out empty, which reads the same as a refused line.
std::string raw(std::string_view line) {
    std::string out;
    appendSafe(out, line);
    return out;
}

std::string pass(std::string_view password) {
    return withTail("PASS", password);
}

std::string capList() {
    return "CAP LS 302";
}

// The list goes out as one trailing parameter, so several names separated by blanks stay together.
std::string capRequest(std::string_view capabilities) {
    std::string out = "CAP REQ :";
    appendSafe(out, capabilities);
    return out;
}

std::string capEnd() {
    return "CAP END";
}

std::string authenticate(std::string_view argument) {
    return withTail("AUTHENTICATE", argument);
}

std::string nick(std::string_view nick) {
    return build("NICK", {nick});
}

// The user name is one word: a name typed with blanks ("Real User", also the
// real name) gives its first word, as a server reading the longer line would
// take it, and the parameters after it stay in place.
std::string user(std::string_view username, std::string_view host, std::string_view server,
                 std::string_view realName) {
    // Colons are dropped before the cut at the first blank, so ":Real User" gives "Real". Without
    // a blank, find() returns npos and substr() keeps the whole name.
    while (!username.empty() && username.front() == ':')
        username.remove_prefix(1);
    username = username.substr(0, username.find(' '));
    return build("USER", {username, host, server}, realName);
}

// The trailing form returns a token with blanks or a leading colon unchanged, where a middle
// parameter would be refused.
std::string pong(std::string_view token) {
    return build("PONG", {}, token);
}

std::string ping(std::string_view token) {
    return build("PING", {}, token);
}

std::string quit(std::string_view reason) {
    return build("QUIT", {}, reason);
}

std::string privmsg(std::string_view target, std::string_view text) {
    return build("PRIVMSG", {target}, text);
}

std::string notice(std::string_view target, std::string_view text) {
    return build("NOTICE", {target}, text);
}

std::string action(std::string_view target, std::string_view text) {
    return ctcp("PRIVMSG", target, "ACTION", text, true);
}

std::string ctcpQuery(std::string_view target, std::string_view word, std::string_view arguments) {
    return ctcp("PRIVMSG", target, word, arguments, !arguments.empty());
}

std::string ctcpReply(std::string_view target, std::string_view word, std::string_view text) {
    return ctcp("NOTICE", target, word, text, true);
}

std::string join(std::string_view channel, std::string_view key) {
    // An empty key must not reach build() as a middle parameter, or the line would end in a stray
    // blank.
    return key.empty() ? build("JOIN", {channel}) : build("JOIN", {channel, key});
}

std::string part(std::string_view channel, std::string_view reason) {
    return reason.empty() ? build("PART", {channel}) : build("PART", {channel}, reason);
}

std::string kick(std::string_view channel, std::string_view nick) {
    return build("KICK", {channel, nick});
}

std::string kick(std::string_view channel, std::string_view nick, std::string_view reason) {
    return build("KICK", {channel, nick}, reason);
}

std::string topic(std::string_view channel) {
    return build("TOPIC", {channel});
}

// An empty text still sends " :", which clears the topic; only the one-argument form asks for it.
std::string topic(std::string_view channel, std::string_view text) {
    return build("TOPIC", {channel}, text);
}

std::string mode(std::string_view target) {
    return build("MODE", {target});
}

std::string mode(std::string_view target, std::string_view modes) {
    return build("MODE", {target, modes});
}

std::string mode(std::string_view target, std::string_view modes, std::string_view parameter) {
    return build("MODE", {target, modes, parameter});
}

std::string modeWithParameters(std::string_view target, std::string_view modes,
                               std::string_view parameters) {
    std::string out = mode(target, modes);
    if (out.empty() || parameters.empty())
        return out;
    // Cuts the parameters at each blank. For "a b" the first pass appends " a" and moves start to
    // 2; the second finds no blank, takes the rest and returns. Two blanks in a row give an empty
    // piece, which is written as it is.
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = parameters.find(' ', start);
        const std::string_view one = parameters.substr(start, blank - start);
        out.push_back(' ');
        const std::size_t at = out.size();
        appendSafe(out, one);
        // A piece cannot hold a blank after the split, so only a leading colon refuses here. The
        // whole line is dropped, so the mode letters never go out with part of their parameters.
        if (!isMiddleParameter(std::string_view(out).substr(at)))
            return {};
        if (blank == std::string_view::npos)
            return out;
        start = blank + 1;
    }
}

std::string invite(std::string_view nick, std::string_view channel) {
    return build("INVITE", {nick, channel});
}

std::string list(std::string_view filter) {
    return filter.empty() ? build("LIST", {}) : build("LIST", {filter});
}

std::string names(std::string_view channel) {
    return build("NAMES", {channel});
}

std::string links() {
    return "LINKS";
}

std::string admin() {
    return "ADMIN";
}

std::string whois(std::string_view nick) {
    return build("WHOIS", {nick});
}

std::string whowas(std::string_view nick) {
    return build("WHOWAS", {nick});
}

std::string who(std::string_view mask) {
    return build("WHO", {mask});
}

std::string away(std::string_view text) {
    return build("AWAY", {}, text);
}

std::string away() {
    return "AWAY";
}

// The colon in the command already opens the trailing parameter, so a password with blanks or
// colons stays in one piece.
std::string identify(std::string_view password) {
    return withTail("PRIVMSG NICKSERV :IDENTIFY", password);
}

std::string channelInfo(std::string_view channel) {
    std::string out = build("CS", {"INFO", channel});
    // Without the test a refused channel would yield the line " ALL".
    return out.empty() ? out : out + " ALL";
}

std::string registerNick(std::string_view text) {
    return withTail("NS REGISTER", text);
}

std::string registerChannel(std::string_view text) {
    return withTail("CS REGISTER", text);
}

} // namespace brevlan::irc
