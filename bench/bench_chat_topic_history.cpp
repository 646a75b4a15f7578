// Topic changes of one channel written to its history file: the cost of a
// change with 1,000 to 4,000 changes behind it (it must not grow with them),
// and of a change the history already holds.
#include "chat/TopicHistory.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_TopicChanges(benchmark::State& state) {
    const int changes = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const brevlan::DataFolder folder(dir.path());
        TopicHistory history(folder);
        state.ResumeTiming();
        for (int i = 0; i < changes; ++i)
            history.add("irc.host", "#chan", QStringLiteral("topic number %1").arg(i));
    }
    state.SetItemsProcessed(state.iterations() * changes);
}
BENCHMARK(BM_TopicChanges)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_KnownTopic(benchmark::State& state) {
    QTemporaryDir dir;
    const brevlan::DataFolder folder(dir.path());
    TopicHistory history(folder);
    for (int i = 0; i < int(TopicHistory::KeptLines); ++i)
        history.add("irc.host", "#chan", QStringLiteral("topic number %1").arg(i));
    for (auto _ : state)
        history.add("irc.host", "#chan", QStringLiteral("TOPIC NUMBER 250"));
}
BENCHMARK(BM_KnownTopic);

} // namespace
