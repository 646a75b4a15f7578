// The bot's cost per channel message on a busy channel: the kick rule and the
// command rule run for every message while the bot is on.
#include "bot/BotRules.h"
#include "bot/RecordingHost.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

struct Bot {
    Bot(int entries) : rules(host.services()) {
        BotSettings settings;
        settings.on = true;
        settings.allChannels = true;
        settings.kick = true;
        settings.commandOn = {true, true, true, true};
        for (int i = 0; i < entries; ++i)
            settings.kickWords.lines << QStringLiteral("запрет%1").arg(i);
        rules.setSettings(settings);
    }
    // Must stay declared before rules: members are built in declaration order, and rules is
    // constructed from host.services().
    RecordingHost host;
    BotRules rules;
};

// Carries a colour code and a bold mark. Its word "запрещённого" shares five letters with the kick
// words запрет0, запрет1 and so on but contains none of them, so it is a near miss.
const QString kMessage =
    QString(QChar(0x03)) + QStringLiteral("04Привет всем, ") + QChar(0x02) +
    QStringLiteral("как дела на канале? Сегодня обсуждаем Qt и сборку проекта, "
                   "ничего запрещённого тут нет, просто длинное сообщение.");

void BM_KickRuleNoMatch(benchmark::State& state) {
    // The benchmark argument is the number of kick words; building them before the loop keeps
    // setup out of the timing.
    Bot bot(int(state.range(0)));
    for (auto _ : state)
        bot.rules.kickForWords(QStringLiteral("vasya"), kMessage, QStringLiteral("#channel"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KickRuleNoMatch)->Arg(10)->Arg(100)->Arg(1000);

void BM_CommandRuleNoMatch(benchmark::State& state) {
    // Zero entries leave the kick list empty, since only answerCommand is called here.
    Bot bot(0);
    for (auto _ : state)
        bot.rules.answerCommand(QStringLiteral("vasya"), kMessage, QStringLiteral("#channel"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandRuleNoMatch);

} // namespace
