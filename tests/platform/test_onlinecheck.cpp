// The online check: servers on this machine stay reachable without a network.
#include "platform/OnlineCheck.h"

#include <gtest/gtest.h>

using namespace brevlan;

TEST(OnlineCheck, LoopbackHostsNeedNoNetwork) {
    struct Row {
        const char* host;
        bool loopback;
    };
    const Row rows[] = {
        {"localhost", true},
        {"LocalHost", true},
        {"irc.localhost", true},
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"::1", true},
        {"irc.libera.chat", false},
        {"10.0.0.1", false},
        {"", false},
        {"localhost.example.org", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(isLoopbackHost(r.host), r.loopback) << r.host;

    // The system check answers yes for a loopback server whatever the network.
    SystemOnlineCheck system;
    EXPECT_TRUE(system.canReach("127.0.0.1"));
    EXPECT_EQ(system.canReach("irc.libera.chat"), system.isOnline());

    // Other checks fall back to their plain answer.
    FunctionOnlineCheck offline([] { return false; });
    EXPECT_FALSE(offline.canReach("localhost"));
}
