// Tab in the real window on a channel page of 10,000 nicks: the page's nicks
// are read from its nick list, matched, ordered and the line rewritten. A
// one-letter word matches about a third of the channel, a longer one a few.
#include "chat/NickList.h"
#include "chat/PageSet.h"
#include "support/MainWindowHarness.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

void BM_TabInBigChannel(benchmark::State& state) {
    brevlan::test::MainWindowHarness harness;
    MainWindow& window = *harness.form1;
    ConversationPage* page = window.pages().createChannelPage("#big");
    QStringList entries;
    const char* decorations[] = {"", "[", "_", "@", "+"};
    for (int i = 0; i < 10000; ++i)
        entries << QString::fromLatin1(decorations[i % 5]) +
                       QStringLiteral("%1ick%2").arg(QChar(u"nNvVpP"[i % 6])).arg(i);
    NickList::of(page->nickList())->replaceAll(entries);
    for (int i = 0; i < 64; ++i)
        page->speakers().noteSpoke(QStringLiteral("nick%1").arg(i * 97));
    window.pages().setActivePage(page);
    QLineEdit* edit = page->edit();
    const QString fragment = QStringLiteral("nick1").left(int(state.range(0)));
    for (auto _ : state) {
        edit->setText(fragment); // a fresh word: the first Tab gathers the matches
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    if (!edit->text().startsWith(fragment, Qt::CaseInsensitive))
        state.SkipWithError("Tab did not complete");
}
BENCHMARK(BM_TabInBigChannel)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

} // namespace
