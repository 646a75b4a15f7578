// The engine's throughput and footprint on a busy channel: a mixed server
// stream through handleLine (plain, and with the message tags of an IRCv3
// server on every line), a 10,000-nick names burst, and what such a channel
// costs in the registries.
#include "engine/IrcCommands.h"
#include "engine/IrcSession.h"
#include "tests/engine/ScriptedTransport.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

// Live heap bytes, for the footprint figure.
static std::atomic<long long> g_liveBytes{0};

// Replaces the global allocator for the whole program, so containers and strings inside the engine
// are counted too. The default array forms call these functions and need no versions of their own.
// A request for zero bytes asks malloc for one, because malloc(0) may return null and that would
// be taken for exhausted memory.
void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    // Counts the block's usable size, which can exceed n. Delete can ask malloc for the same
    // figure, so no size has to be stored beside the block and the two sides cancel exactly.
    g_liveBytes += (long long)malloc_usable_size(p);
    return p;
}
void operator delete(void* p) noexcept {
    if (p) {
        // The size must be read before free, while the block is still valid.
        g_liveBytes -= (long long)malloc_usable_size(p);
        std::free(p);
    }
}
// The sized form forwards and ignores its size argument, so a block is subtracted once and by the
// figure that was added.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using brevlan::test::ScriptedTransport;

// Gives the engine's events handlers that do nothing, so the timings include the calls out of the
// engine but no work behind them. Events with the same signature share one lambda through chained
// assignment. A benchmark that needs a real handler replaces it afterwards.
void bindNoOps(IrcSession& e) {
    e.onMessage = e.onNotice =
        e.onAction = [](IrcSession*, IrcUser*, IrcChannel*, const std::string&) {};
    e.onJoin = e.onPart = [](IrcSession*, IrcUser*, IrcChannel*) {};
    e.onJoined = e.onParted = [](IrcSession*, IrcChannel*) {};
    e.onKick = [](IrcSession*, IrcUser*, IrcUser*, IrcChannel*) {};
    e.onKicked = [](IrcSession*, IrcUser*, IrcChannel*) {};
    e.onNickChange = [](IrcSession*, IrcUser*, const std::string&) {};
    e.onNickChanged = [](IrcSession*, const std::string&) {};
    e.onTopic = [](IrcSession*, IrcUser*, IrcChannel*, const std::string&, const std::string&) {};
    e.onQuit = [](IrcSession*, IrcUser*) {};
    e.onNames = [](IrcSession*, IrcUserList*, IrcChannel*) {};
    e.onInvite = [](IrcSession*, IrcUser*, const std::string&) {};
    e.onPingPong = e.onConnect = e.onDisconnect = e.onStateChange =
        e.onUserModeChanged = [](IrcSession*) {};
    e.onError = [](IrcSession*, IrcUser*, const std::string&, const std::string&) {};
    e.onSystem = [](IrcSession*, IrcUser*, int, const std::string&, const std::string&) {};
    e.onRaw = [](IrcSession*, IrcUser*, const std::string&, const std::string&, bool&) {};
    e.onOp = e.onDeop = e.onVoice =
        e.onDevoice = [](IrcSession*, IrcUser*, IrcChannel*, IrcUser*) {};
    e.onBan = e.onUnban = [](IrcSession*, IrcUser*, IrcChannel*, const std::string&) {};
    e.onChannelMode = [](IrcSession*, IrcUser*, IrcChannel*, const std::string&,
                         const std::string&) {};
    e.onUserMode = [](IrcSession*, const std::string&) {};
    e.onUnknownCommand = [](IrcSession*, IrcUser*, const std::string&, const std::string&) {};
    e.onCtcpQuery = [](IrcSession*, IrcUser*, IrcChannel*, const std::string&, const std::string&,
                       bool&) {};
    e.onCtcpReply = [](IrcSession*, IrcUser*, IrcChannel*, const std::string&, const std::string&) {
    };
    e.onSend = e.onReceive = [](IrcSession*, const std::string&) {};
    e.onChannelUpdate = [](IrcChannel*, ChannelUpdateType, IrcUser*, int) {};
}

// The transport is declared before the engine that receives its address: it is built first and
// destroyed last.
struct Session {
    ScriptedTransport transport;
    IrcSession irc{&transport};
    // The order matters: handlers and nick are set before the link opens, and the transport
    // accepts before the server speaks. The JOIN carries the session's own nick, so #big is a
    // joined channel before names() or any traffic refers to it.
    Session() {
        bindNoOps(irc);
        irc.setNick("me");
        irc.openLink();
        transport.accept();
        irc.handleLine(":irc.example.net 001 me :Welcome to the network");
        irc.handleLine(":me!u@h JOIN #big");
    }
    // Names replies of about 40 nicks each (each line stays within 512
    // characters), then the end of the list.
    void names(int count) {
        std::string line;
        for (int i = 0; i < count; ++i) {
            if (line.empty())
                line = ":irc.example.net 353 me = #big :";
            // Multiples of 50 are operators and other multiples of 20 are voiced; 100 divides by
            // both and gets "@". With 10,000 nicks that makes 200 operators and 400 voiced.
            line += (i % 50 == 0   ? "@"
                     : i % 20 == 0 ? "+"
                                   : "") +
                    std::string("user") + std::to_string(i) + " ";
            // The second condition sends a last, partly filled line: 100 nicks go out as 40, 40
            // and 20. A count of zero sends only the closing 366.
            if ((i + 1) % 40 == 0 || i + 1 == count) {
                irc.handleLine(line);
                line.clear();
            }
        }
        irc.handleLine(":irc.example.net 366 me #big :End of /NAMES list.");
    }
};

// One cycle of a busy channel's traffic; it leaves the channel as it found it.
std::vector<std::string> mixedStream(int nicks) {
    std::vector<std::string> lines;
    // Builds a sender prefix whose nick always falls within the names list. With 100 nicks,
    // who(7919) is user19 at host-62.
    auto who = [&](int i) {
        const std::string n = "user" + std::to_string(i % nicks);
        return ":" + n + "!~" + n + "@host-" + std::to_string(i % 97) + ".example.net";
    };
    // Fifty rounds of twenty lines: seven plain messages, three formatted ones and ten other
    // events. Cases that undo the previous line use i - 1 to reach the same nick, so they must
    // stay directly behind their partner.
    for (int i = 0; i < 1000; ++i) {
        switch (i % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            // The multiplier scatters the senders over the list: with 100 nicks, i = 1, 2, 3 gives
            // user19, user38, user57.
            lines.push_back(who(i * 7919) +
                            " PRIVMSG #big :just a plain message about nothing in particular " +
                            std::to_string(i));
            break;
        case 7:
        case 8:
        case 9:
            // The literals are split after \x03 and \x02 because a hex escape swallows every hex
            // digit that follows, and both "4" and the "b" of "bold" are such digits.
            lines.push_back(who(i * 104729) +
                            " PRIVMSG #big :\x03"
                            "4,1colour\x03 \x02"
                            "bold\x02 and \x1Funderline\x1F " +
                            std::to_string(i));
            break;
        case 10:
            lines.push_back(":guest" + std::to_string(i) + "!g@gw.example.net JOIN #big");
            break;
        case 11:
            lines.push_back(":guest" + std::to_string(i - 1) + "!g@gw.example.net PART #big :bye");
            break;
        case 12:
            lines.push_back(who(i * 31) + " QUIT :Ping timeout: 240 seconds");
            break;
        case 13: {
            // Brings back the nick that just quit: with 100 nicks, i = 12 and i = 13 both work out
            // 372 % 100, user72.
            const std::string n = "user" + std::to_string((i - 1) * 31 % nicks);
            lines.push_back(":" + n + "!~" + n + "@back.example.net JOIN #big");
            break;
        }
        case 14:
            lines.push_back(":user" + std::to_string(i % nicks) + "!u@h NICK :renamed" +
                            std::to_string(i));
            break;
        case 15:
            // Restores the old nick at once, since later lines address members as userN: user14
            // becomes renamed14, then user14 again.
            lines.push_back(":renamed" + std::to_string(i - 1) + "!u@h NICK :user" +
                            std::to_string((i - 1) % nicks));
            break;
        case 16:
            lines.push_back(":ChanServ!s@services MODE #big +o-v user" + std::to_string(i % nicks) +
                            " user" + std::to_string((i + 1) % nicks));
            break;
        case 17:
            lines.push_back(":irc.example.net 372 me :- Message of the day line " +
                            std::to_string(i));
            break;
        case 18:
            lines.push_back(":irc.example.net 311 me user" + std::to_string(i % nicks) +
                            " ~u host * :Real Name");
            break;
        default:
            lines.push_back(who(i) + " NOTICE #big :a notice to the channel");
            break;
        }
    }
    return lines;
}

void BM_MixedStream(benchmark::State& state) {
    const int nicks = int(state.range(0));
    Session s;
    s.names(nicks);
    const std::vector<std::string> lines = mixedStream(nicks);
    for (auto _ : state) {
        for (const std::string& line : lines)
            s.irc.handleLine(line);
        // Emptied after each pass so that nothing gathered there carries over into the next.
        s.transport.written.clear();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(lines.size()));
}
BENCHMARK(BM_MixedStream)->Arg(100)->Arg(10000);

// The same stream as an IRCv3 server sends it: server-time, account and a
// message id on every line, with an escaped value and a client tag. Each
// message's time is read, as the window does for its view and log. Compare
// with BM_MixedStream of the same size: the tags should cost under 10 %.
void BM_MixedStreamTagged(benchmark::State& state) {
    const int nicks = int(state.range(0));
    Session s;
    s.names(nicks);
    std::int64_t sum = 0;
    s.irc.onMessage = [&sum](IrcSession* e, IrcUser*, IrcChannel*, const std::string&) {
        sum += e->messageTime().value_or(0);
    };
    std::vector<std::string> lines = mixedStream(nicks);
    // Minutes run from 10 to 59 and seconds from 10 to 58, so both have two digits without
    // padding: i = 51 gives 10:11:12.123Z. The \\s reaches the engine as backslash and s, the tag
    // escape for a space.
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = "@time=2026-12-22T10:" + std::to_string(10 + i % 50) + ":" +
                   std::to_string(10 + i % 49) + ".123Z;account=user" +
                   std::to_string(i % std::size_t(nicks)) + ";msgid=Yx8Dk2mQ" + std::to_string(i) +
                   ";+draft/label=a\\sb " + lines[i];
    for (auto _ : state) {
        for (const std::string& line : lines)
            s.irc.handleLine(line);
        s.transport.written.clear();
    }
    // Keeps the summed times in use, so reading them cannot be optimised away.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(lines.size()));
}
BENCHMARK(BM_MixedStreamTagged)->Arg(100)->Arg(10000);

// A flood of CTCP queries: every line is handled, the replies stay within
// their budget, so the cost is the dispatch alone.
void BM_CtcpQueryFlood(benchmark::State& state) {
    Session s;
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(":bob" + std::to_string(i) + "!u@h PRIVMSG me :\x01VERSION\x01");
    for (auto _ : state) {
        for (const std::string& line : lines)
            s.irc.handleLine(line);
        s.transport.written.clear();
        s.transport.wire.clear();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(lines.size()));
}
BENCHMARK(BM_CtcpQueryFlood);

// The user's lines through the builders and the send path, unpaced.
void BM_SendLines(benchmark::State& state) {
    Session s;
    s.irc.setSendLimiter(brevlan::SendLimiter(brevlan::SendLimits::unlimited()));
    for (auto _ : state) {
        // The count must match the 1000 in the items figure below.
        for (int i = 0; i < 1000; ++i)
            s.irc.writeLine(brevlan::irc::privmsg("#big", "just a plain message about nothing"));
        s.transport.written.clear();
        s.transport.wire.clear();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_SendLines);

// Each iteration needs a new session, because a second names reply would meet nicks already
// listed. Building and freeing it happen while the clock is paused.
void BM_NamesBurst10000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Session>();
        state.ResumeTiming();
        s->names(10000);
        // Relies on the JOIN sent by the Session constructor; the lookup result is used without a
        // null check.
        benchmark::DoNotOptimize(s->irc.channels().findChannel("#big")->members.count());
        state.PauseTiming();
        // Released here explicitly, since leaving it to the end of the scope would time the
        // freeing of 10,000 members.
        s.reset();
        state.ResumeTiming();
    }
    state.SetLabel("one 10,000-nick names reply (250 lines of 353, then 366)");
}
BENCHMARK(BM_NamesBurst10000)->Unit(benchmark::kMillisecond);

void BM_RegistryFootprint10000(benchmark::State& state) {
    long long bytes = 0;
    for (auto _ : state) {
        Session s;
        // Read after the session is built, so its own memory and the empty channel stay out of the
        // figure. Temporaries freed during names() cancel out, leaving what is still held.
        const long long before = g_liveBytes.load();
        s.names(10000);
        bytes = g_liveBytes.load() - before;
        benchmark::DoNotOptimize(bytes);
    }
    // Reports the last iteration's value, not a sum or an average.
    state.counters["registry_bytes"] = double(bytes);
    state.counters["bytes_per_nick"] = double(bytes) / 10000.0;
}
BENCHMARK(BM_RegistryFootprint10000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
