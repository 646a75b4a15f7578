// Appending display lines to a message view that the line limit keeps at 200
// lines, as on a busy channel: hidden, shown (with the event loop painting
// between bursts), and the resident memory over many appends; a search over
// a view of 10,000 lines.
#include "view/Formatting.h"
#include "view/MessageView.h"
#include "view/SearchBar.h"
#include "view/Smileys.h"

#include "bench/BenchSupport.h"
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

using brevlan::bench::residentKb;

constexpr int kMaxLines = 200;

QString typicalLine(int i) {
    // About 100 characters of text, two colour runs and one smiley.
    return QString(IrcColorCode) + "1<Nick" + QString::number(i % 50) + "> hello " + IrcColorCode +
           "4everyone" + IrcColorCode + " in here, this is a " + IrcColorCode + "3,8typical" +
           IrcColorCode + " message about the weather :) and more " + QString::number(i);
}

// A page as the user has it: the view above an input line that has the focus.
struct Page {
    QWidget window;
    MessageView* memo = nullptr;
    QLineEdit* input = nullptr;
};

std::unique_ptr<Page> makeView(bool shown) {
    auto page = std::make_unique<Page>();
    page->window.resize(800, 530);
    auto* layout = new QVBoxLayout(&page->window);
    page->memo = new MessageView;
    page->input = new QLineEdit;
    layout->addWidget(page->memo);
    layout->addWidget(page->input);
    MessageView* memo = page->memo;
    memo->setSmileys(defaultSmileyTable());
    memo->setSmileyImages(loadSmileyImages());
    memo->clear();
    if (shown) {
        page->window.show();
        page->input->setFocus();
        QApplication::processEvents();
    }
    return page;
}

void appendTrimmed(MessageView* memo, const QString& line) {
    while (memo->lines().count() > kMaxLines)
        memo->lines().removeAt(0);
    appendFormattedLine(memo, line);
}

void prefill(MessageView* memo) {
    for (int i = 0; i < 400; ++i)
        appendTrimmed(memo, typicalLine(i));
    QApplication::processEvents();
}

void BM_AppendTrimmedHidden(benchmark::State& state) {
    auto page = makeView(false);
    MessageView* memo = page->memo;
    QVector<QString> lines;
    for (int i = 0; i < 1000; ++i)
        lines << typicalLine(i);
    prefill(memo);
    int i = 0;
    for (auto _ : state) {
        appendTrimmed(memo, lines[i++ % lines.size()]);
        if (i % 100 == 0) {
            state.PauseTiming();
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.counters["lines"] = memo->lines().count();
}
BENCHMARK(BM_AppendTrimmedHidden)->Unit(benchmark::kMicrosecond);

// Shown view: the event loop runs after every burst of `burst` lines (the
// view catches up and paints there, at most about 60 times a second), and
// its cost is part of the time.
void BM_AppendTrimmedShown(benchmark::State& state) {
    const int burst = int(state.range(0));
    auto page = makeView(true);
    MessageView* memo = page->memo;
    QVector<QString> lines;
    for (int i = 0; i < 1000; ++i)
        lines << typicalLine(i);
    prefill(memo);
    int i = 0;
    for (auto _ : state) {
        appendTrimmed(memo, lines[i++ % lines.size()]);
        if (i % burst == 0)
            QApplication::processEvents();
    }
    state.counters["lines"] = memo->lines().count();
}
BENCHMARK(BM_AppendTrimmedShown)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// One full paint of a shown view of 200 lines (what each refresh costs).
void BM_PaintShownView(benchmark::State& state) {
    auto page = makeView(true);
    MessageView* memo = page->memo;
    prefill(memo);
    memo->flushLayout();
    for (auto _ : state)
        memo->repaint();
}
BENCHMARK(BM_PaintShownView)->Unit(benchmark::kMicrosecond);

// The line limit asks every view for its count before each message.
void BM_CountOfTrimmedView(benchmark::State& state) {
    auto page = makeView(true);
    MessageView* memo = page->memo;
    prefill(memo);
    for (auto _ : state)
        benchmark::DoNotOptimize(memo->lines().count());
}
BENCHMARK(BM_CountOfTrimmedView);

// One keystroke in the search bar over a shown view of 10,000 lines: every
// match found (ignoring case), the newest made current and the view painted.
void BM_SearchTenThousandLines(benchmark::State& state) {
    auto page = makeView(true);
    for (int i = 0; i < 10000; ++i)
        appendFormattedLine(page->memo, typicalLine(i));
    page->memo->flushLayout();
    SearchBar* bar = SearchBar::openOn(page->memo);
    const QString needles[] = {QStringLiteral("WEATHER"), QStringLiteral("weathe"),
                               QStringLiteral("nick4")};
    int k = 0;
    for (auto _ : state) {
        bar->field()->setText(needles[k++ % 3]);
        page->memo->repaint();
        benchmark::DoNotOptimize(bar->matches().size());
    }
}
BENCHMARK(BM_SearchTenThousandLines)->Unit(benchmark::kMillisecond);

void BM_MemoryOverAppends(benchmark::State& state) {
    for (auto _ : state) {
        auto page = makeView(true);
        MessageView* memo = page->memo;
        prefill(memo);
        const long before = residentKb();
        for (int i = 0; i < 10000; ++i) {
            // Every tenth line carries an address never seen before.
            appendTrimmed(memo, i % 10 ? typicalLine(i)
                                       : typicalLine(i) + " http://example.org/page" +
                                             QString::number(i));
            if (i % 100 == 0)
                QApplication::processEvents();
        }
        QApplication::processEvents();
        const long after = residentKb();
        state.counters["rss_before_kb"] = double(before);
        state.counters["rss_after_kb"] = double(after);
        state.counters["lines"] = memo->lines().count();
    }
}
BENCHMARK(BM_MemoryOverAppends)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same over 100,000 appends: the resident size must not grow with them.
void BM_MemoryOverManyAppends(benchmark::State& state) {
    for (auto _ : state) {
        auto page = makeView(true);
        MessageView* memo = page->memo;
        prefill(memo);
        for (int i = 0; i < 10000; ++i)
            appendTrimmed(memo, typicalLine(i) + " http://example.org/warm" + QString::number(i));
        QApplication::processEvents();
        const long before = residentKb();
        for (int i = 0; i < 100000; ++i) {
            appendTrimmed(memo, typicalLine(i) + " http://example.org/page" + QString::number(i));
            if (i % 100 == 0)
                QApplication::processEvents();
        }
        QApplication::processEvents();
        state.counters["rss_before_kb"] = double(before);
        state.counters["rss_after_kb"] = double(residentKb());
    }
}
BENCHMARK(BM_MemoryOverManyAppends)->Iterations(1)->Unit(benchmark::kMillisecond);

// What one page's view costs with its scrollback full: resident size grown
// per view, with range(0) lines in each (hidden pages, as most are).
void BM_PageCost(benchmark::State& state) {
    const int lineCount = int(state.range(0));
    const int views = lineCount > 1000 ? 10 : 200;
    QVector<QString> lines;
    for (int i = 0; i < 1000; ++i)
        lines << typicalLine(i);
    // One set of pictures for all pages, as the main window has.
    const QList<QImage> pictures = loadSmileyImages();
    for (auto _ : state) {
        QWidget window;
        window.resize(800, 530);
        window.show();
        QApplication::processEvents();
        std::vector<MessageView*> memos;
        const long before = residentKb(true);
        const size_t heapBefore = mallinfo2().uordblks;
        for (int v = 0; v < views; ++v) {
            auto* memo = new MessageView(&window);
            memo->setGeometry(0, 0, 800, 500);
            memo->hide();
            memo->setSmileys(defaultSmileyTable());
            memo->setSmileyImages(pictures);
            memo->clear();
            for (int i = 0; i < lineCount; ++i)
                appendFormattedLine(memo, lines[(i + v) % lines.size()]);
            memos.push_back(memo);
        }
        QApplication::processEvents();
        const long after = residentKb(true);
        state.counters["kb_per_page"] = double(after - before) / views;
        state.counters["heap_kb_per_page"] =
            double(mallinfo2().uordblks - heapBefore) / 1024.0 / views;
        state.counters["lines"] = memos.front()->lines().count();
    }
}
BENCHMARK(BM_PageCost)->Arg(0)->Arg(200)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
