// The builders of every outgoing line: the exact bytes of each shape, and the
// arguments that could end a line early or shift the parameters after them.
#include "engine/IrcCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace irc = brevlan::irc;

namespace {

// Each row pairs a builder call with the exact text it returns. No expected line ends in CR LF, so
// the terminator is not the builders' work. A last free-text parameter gets its colon even when it
// is empty or one word: quit("") gives "QUIT :". An omitted argument differs from an empty one:
// away() is "AWAY" but away("") is "AWAY :". The user name is cut at its first space, so "Real
// User" goes out as "Real" and the parameters after it keep their places.
TEST(IrcCommands, EachBuilderWritesItsLine) {
    const struct {
        // The builders run while the table is being filled, so all the results exist before the
        // first comparison.
        std::string built;
        // Some literals are split after \x01 because a hex escape takes in every hex digit that
        // follows: "\x01ACTION" would swallow the "AC", and "\x01FINGER" the "F". VERSION and PING
        // start with no hex digit and need no split.
        const char* line;
    } rows[] = {
        {irc::pass("se cret"), "PASS se cret"},
        {irc::nick("bob"), "NICK bob"},
        {irc::user("user", "10.0.0.2", "irc.example.net", "Real Name"),
         "USER user 10.0.0.2 irc.example.net :Real Name"},
        {irc::user("Real User", "0::1", "srv", "Real User"), "USER Real 0::1 srv :Real User"},
        {irc::pong("irc.example.net"), "PONG :irc.example.net"},
        {irc::ping("token 1"), "PING :token 1"},
        {irc::quit(""), "QUIT :"},
        {irc::quit("bye - Brevlan"), "QUIT :bye - Brevlan"},
        {irc::privmsg("#a", "привет всем"), "PRIVMSG #a :привет всем"},
        {irc::privmsg("", "vasya"), "PRIVMSG  :vasya"},
        {irc::privmsg("bob", ":)"), "PRIVMSG bob ::)"},
        {irc::notice("#a", "всем  привет"), "NOTICE #a :всем  привет"},
        {irc::action("#a", "машет рукой"), "PRIVMSG #a :\x01"
                                           "ACTION машет рукой\x01"},
        {irc::action("#a", ""), "PRIVMSG #a :\x01"
                                "ACTION \x01"},
        {irc::ctcpQuery("bob", "VERSION"), "PRIVMSG bob :\x01VERSION\x01"},
        {irc::ctcpQuery("bob", "PING", "123"), "PRIVMSG bob :\x01PING 123\x01"},
        {irc::ctcpReply("nick", "FINGER", ""), "NOTICE nick :\x01"
                                               "FINGER \x01"},
        {irc::ctcpReply("bob", "PING",
                        "1\x01"
                        "2"),
         "NOTICE bob :\x01PING 12\x01"},
        {irc::join("#a"), "JOIN #a"},
        {irc::join("#a", "k"), "JOIN #a k"},
        {irc::part("#a"), "PART #a"},
        {irc::part("#a", "bye"), "PART #a :bye"},
        {irc::kick("#a", "bob"), "KICK #a bob"},
        {irc::kick("#a", "bob", ""), "KICK #a bob :"},
        {irc::kick("#a", "bob", "no"), "KICK #a bob :no"},
        {irc::topic("#a"), "TOPIC #a"},
        {irc::topic("#a", "new topic"), "TOPIC #a :new topic"},
        {irc::mode("#a"), "MODE #a"},
        {irc::mode("#a", ""), "MODE #a "},
        {irc::mode("#a", "+b"), "MODE #a +b"},
        {irc::mode("#a", "+m-tnipsk"), "MODE #a +m-tnipsk"},
        {irc::mode("#a", "+k", ""), "MODE #a +k "},
        {irc::mode("#a", "+l", "-3"), "MODE #a +l -3"},
        {irc::mode("#a", "-b", "*!*@old"), "MODE #a -b *!*@old"},
        {irc::mode("#a", "+o", "bob"), "MODE #a +o bob"},
        {irc::modeWithParameters("#a", "+ov", "bob carl"), "MODE #a +ov bob carl"},
        {irc::modeWithParameters("#a", "", ""), "MODE #a "},
        {irc::invite("bob", "#a"), "INVITE bob #a"},
        {irc::list(), "LIST"},
        {irc::list(">100"), "LIST >100"},
        {irc::names("#a"), "NAMES #a"},
        {irc::links(), "LINKS"},
        {irc::admin(), "ADMIN"},
        {irc::whois("bob"), "WHOIS bob"},
        {irc::whowas("bob"), "WHOWAS bob"},
        {irc::who("#a"), "WHO #a"},
        {irc::away("ушёл обедать"), "AWAY :ушёл обедать"},
        {irc::away(""), "AWAY :"},
        {irc::away(), "AWAY"},
        {irc::identify("pass word"), "PRIVMSG NICKSERV :IDENTIFY pass word"},
        {irc::channelInfo("#chan"), "CS INFO #chan ALL"},
        {irc::registerNick("pass me@mail.ru"), "NS REGISTER pass me@mail.ru"},
        {irc::registerChannel("#chan pw Наш канал"), "CS REGISTER #chan pw Наш канал"},
        {irc::raw("WHOIS bob"), "WHOIS bob"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.built, r.line);
}

// No argument can end the line and start another command, nor (as a middle
// parameter) move the parameters after it: such a line is refused (empty).
TEST(IrcCommands, HostileArgumentsNeverMakeASecondLineOrShiftParameters) {
    // Two outcomes are covered. CR, LF and NUL are taken out and the rest stays on one line, while
    // a space or a leading colon in a middle parameter refuses the whole line. The removal comes
    // before the colon check, which is why "\n:a" is refused. The user name is gentler: "::u"
    // loses its colons and is sent as "u".
    const struct {
        // The target holding a NUL is built with an explicit length of 4, since a plain C string
        // would end at "#a" and the row would test nothing.
        std::string built;
        const char* line; // "" when refused
    } rows[] = {
        {irc::privmsg("#a", "hi\r\nQUIT :gone"), "PRIVMSG #a :hiQUIT :gone"},
        {irc::privmsg(std::string("#a\0b", 4), "x"), "PRIVMSG #ab :x"},
        {irc::raw("WHOIS bob\r\nQUIT"), "WHOIS bobQUIT"},
        {irc::pass("a\nQUIT"), "PASS aQUIT"},
        {irc::registerNick("pw\rJOIN #x"), "NS REGISTER pwJOIN #x"},
        {irc::privmsg("a b", "x"), ""},
        {irc::privmsg(":a", "x"), ""},
        {irc::privmsg("\n:a", "x"), ""},
        {irc::notice("#a,#b #c", "x"), ""},
        {irc::kick("#a", "bob x", "no"), ""},
        {irc::kick("#a", ":bob", "no"), ""},
        {irc::mode("#a", "+b", "x y"), ""},
        {irc::mode("#a", "+b", ":x"), ""},
        {irc::mode("#a", "+o v", "bob"), ""},
        {irc::modeWithParameters("#a", "+ov", "bob :carl"), ""},
        {irc::join("#a b"), ""},
        {irc::join("#a", "k k"), ""},
        {irc::topic("#a b", "t"), ""},
        {irc::nick("new nick"), ""},
        {irc::whois(":bob"), ""},
        {irc::channelInfo("#a b"), ""},
        {irc::invite("bob", "#a #b"), ""},
        {irc::ctcpQuery("a b", "VERSION"), ""},
        {irc::ctcpReply(":x", "PING", "1"), ""},
        {irc::user("::u", "h", "s", "r"), "USER u h s :r"},
        {irc::user("u", "h", "s s", "r"), ""},
    };
    // The comparison takes in the length too, so a NUL left inside the built line would fail even
    // though the visible text matched.
    for (const auto& r : rows)
        EXPECT_EQ(r.built, r.line);
}

// A nick target is one person: channel prefixes, the empty text, a space, a leading colon and
// control characters are turned down. A comma is as well, because "a,#victim" would address two
// targets in one command. Letters outside ASCII are accepted.
TEST(IrcCommands, NickTargets) {
    const struct {
        const char* text;
        bool nick;
    } rows[] = {
        {"bob", true},        {"Вася", true},   {"[away]`_^", true}, {"", false},
        {"#chan", false},     {"&chan", false}, {"!chan", false},    {"+chan", false},
        {"a,#victim", false}, {"a b", false},   {":x", false},       {"a\x01", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(irc::isNickTarget(r.text), r.nick) << r.text;
}

} // namespace
