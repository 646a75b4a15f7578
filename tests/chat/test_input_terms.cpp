// The parts of a typed line and the masking of service passwords.
#include "chat/InputTerms.h"

#include <gtest/gtest.h>

namespace {

// A split happens only at a space, and just one space is consumed. With none, the first part stays
// empty and the whole text falls through to the rest: "/away" has no first word, and "/msg Bob"
// gives no target but the message "Bob". In "/topic #a  x" the second space survives in the
// message " x".
TEST(InputTerms, SplitsFirstWordArgumentsTargetAndMessage) {
    struct Row {
        const char* line;
        const char *first, *args, *target, *message;
    } rows[] = {
        {"/msg Bob hi there", "/msg", "Bob hi there", "Bob", "hi there"},
        {"/away", "", "/away", "", "/away"},
        {"/msg Bob", "/msg", "Bob", "", "Bob"},
        {"/topic #a  x", "/topic", "#a  x", "#a", " x"},
    };
    for (const Row& r : rows) {
        const InputTerms t = splitInputLine(r.line);
        EXPECT_EQ(t.firstWord, r.first) << r.line;
        EXPECT_EQ(t.arguments, r.args) << r.line;
        EXPECT_EQ(t.target, r.target) << r.line;
        EXPECT_EQ(t.message, r.message) << r.line;
    }
}

// What is masked depends on both service and command: NickServ's REGISTER hides its first argument
// and keeps the mail address, ChanServ's keeps the channel and hides the second.
TEST(InputTerms, MasksPasswordsSentToServices) {
    struct Row {
        const char *service, *text, *logged;
    } rows[] = {
        {"NickServ", "IDENTIFY secret", "IDENTIFY ***"},
        {"nickserv", "identify me secret", "identify *** ***"},
        {"NickServ", "REGISTER secret me@example.org", "REGISTER *** me@example.org"},
        {"ChanServ", "REGISTER #chan secret", "REGISTER #chan ***"},
        {"NickServ", "GHOST bob secret", "GHOST *** ***"},
        {"NickServ", "SET PASSWORD newone", "SET PASSWORD ***"},
        {"NickServ@services.net", "IDENTIFY x", "IDENTIFY ***"},
        {"NickServ", "INFO bob", "INFO bob"},
        {"Bob", "IDENTIFY secret", "IDENTIFY secret"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(maskServicePassword(r.service, r.text), r.logged) << r.text;
    // Here the service name is still the first word of the text.
    EXPECT_EQ(maskMessageArguments("NickServ IDENTIFY secret"), "NickServ IDENTIFY ***");
    EXPECT_EQ(maskMessageArguments("Bob hi"), "Bob hi");
    EXPECT_EQ(maskMessageArguments("NickServ"), "NickServ");
}

} // namespace
