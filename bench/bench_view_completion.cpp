// Tab in a 10,000-nick channel: the first Tab gathers and orders the matches,
// further Tabs step through them. Both stay far under a millisecond.
#include "view/CompletionSource.h"
#include "view/NickCompleter.h"
#include "view/RecentSpeakers.h"

#include <benchmark/benchmark.h>

namespace {

struct BigChannel : brevlan::CompletionSource {
    QStringList nickList;
    brevlan::RecentSpeakers speakers;

    BigChannel() {
        const char* decorations[] = {"", "[", "_", "^"};
        for (int i = 0; i < 10000; ++i)
            nickList << QString::fromLatin1(decorations[i % 4]) +
                            QStringLiteral("%1ick%2").arg(QChar(u"nNvVpP"[i % 6])).arg(i);
        for (int i = 0; i < brevlan::RecentSpeakers::kKept; ++i)
            speakers.noteSpoke(nickList[(i * 7919) % nickList.size()]);
    }
    QStringList nicks() const override { return nickList; }
    QStringList recentSpeakers() const override { return speakers.mostRecentFirst(); }
    QStringList channels() const override { return {}; }
    QStringList commands() const override { return {}; }
};

// The first Tab after typing: range(0) is the typed fragment's length, so 1
// matches a third of the channel and 5 a handful.
void BM_FirstTab(benchmark::State& state) {
    BigChannel channel;
    const QString fragment = QStringLiteral("nick1").left(int(state.range(0)));
    for (auto _ : state) {
        brevlan::NickCompleter completer;
        benchmark::DoNotOptimize(completer.complete(fragment, int(fragment.size()), channel));
    }
}
BENCHMARK(BM_FirstTab)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_NextTab(benchmark::State& state) {
    BigChannel channel;
    brevlan::NickCompleter completer;
    auto shown = completer.complete(QStringLiteral("n"), 1, channel);
    for (auto _ : state) {
        shown = completer.complete(shown->text, shown->cursor, channel);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_NextTab)->Unit(benchmark::kMicrosecond);

} // namespace
