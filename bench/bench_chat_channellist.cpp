// The channel list at the size of a large network: 50,000 replies 322 (a
// third with colour codes in the topic) read by the engine in socket-sized
// slices and listed while the window paints, a full repaint of the filled list
// while scrolling and after a resize, the resident memory the rows take, and
// the search bar: one keystroke in the search field or a user bound, and a
// click on a column, each until the list is laid out and painted again.
#include "chat/ChannelListFilterBar.h"
#include "chat/ChannelListView.h"
#include "engine/IrcSession.h"
#include "platform/QtText.h"
#include "tests/engine/ScriptedTransport.h"

#include "bench/BenchSupport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <algorithm>

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

using brevlan::bench::residentKb;

constexpr int kRows = 50'000;
constexpr int kSlice = 500; // rows per socket read (about 40 KB)

const QChar kC(0x03);
const QChar kB(0x02);
const QChar kO(0x0F);

// The listing's lines in the server's own (hash) order.
const std::vector<std::string>& listing() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        out.reserve(kRows);
        std::mt19937 random(7);
        for (int i = 0; i < kRows; ++i) {
            QString topic;
            if (i % 3 == 0)
                topic = QString(kC) + "4,8Welcome" + kO + " to " + kB + "#chan" +
                        QString::number(i) + kB + " " + kC +
                        "12the place for talk about everything" + kC + " and news " + kC +
                        "99http://example.org/" + QString::number(i);
            else
                topic = "Channel " + QString::number(i) +
                        " topic: rules, links and the news of the day";
            const QString row = "#chan" + QString::number(random() % 10'000'000) + "_" +
                                QString::number(i) + " " +
                                QString::number(int(random() % 500) + 1) + " :" + topic;
            out.push_back(":irc.example.net 322 me " + brevlan::toUtf8(row));
        }
        return out;
    }();
    return lines;
}

// Records the time of every paint of a widget.
class PaintClock : public QObject {
public:
    explicit PaintClock(const QElapsedTimer& clock) : m_clock(clock) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            times.push_back(m_clock.nsecsElapsed());
        return false;
    }
    std::vector<qint64> times;

private:
    const QElapsedTimer& m_clock;
};

std::unique_ptr<ChannelListView> makeList() {
    auto view = std::make_unique<ChannelListView>();
    view->resize(600, 420);
    view->show();
    QTest::qWaitForWindowExposed(view.get());
    QApplication::processEvents();
    return view;
}

// Feeds the whole listing through the engine in slices, serving events
// between slices as the program's event loop does between socket reads, until
// every row is listed and painted. Returns when the last row was painted.
void feed(ChannelListView& view, PaintClock* paints = nullptr) {
    brevlan::test::ScriptedTransport transport;
    IrcSession engine{&transport};
    engine.setNick("me");
    engine.openLink();
    transport.accept();
    engine.handleLine(":irc.example.net 001 me :Welcome to the network");
    engine.onRaw = [&view](IrcSession*, IrcUser*, const std::string& command,
                           const std::string& content, bool&) {
        if (command != "322")
            return;
        const QString text = brevlan::fromUtf8(content);
        view.rows()->add(text.mid(text.indexOf(u' ') + 1));
    };
    const std::vector<std::string>& lines = listing();
    for (int i = 0; i < kRows; i += kSlice) {
        const int end = std::min(kRows, i + kSlice);
        for (int k = i; k < end; ++k)
            engine.handleLine(lines[size_t(k)]);
        QApplication::processEvents();
    }
    while (view.rows()->hasPending() || view.rows()->rowCount() < kRows)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The list is done once it has been painted with every row.
    if (paints) {
        const size_t painted = paints->times.size();
        while (paints->times.size() == painted)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    QApplication::processEvents();
}

void BM_MemoryOfTheRows(benchmark::State& state) {
    listing(); // the lines as received are not the list's memory
    long grown = 0;
    for (auto _ : state) {
        const long before = residentKb();
        auto view = makeList();
        feed(*view);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        view->viewport()->repaint();
        grown = residentKb() - before;
        benchmark::DoNotOptimize(view->rows()->rowCount());
    }
    state.counters["rows_rss_mb"] = double(grown) / 1024.0;
}
BENCHMARK(BM_MemoryOfTheRows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ListingArrives(benchmark::State& state) {
    qint64 worstGap = 0;
    int paintCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeList();
        QElapsedTimer clock;
        PaintClock paints(clock);
        view->viewport()->installEventFilter(&paints);
        state.ResumeTiming();
        clock.start();
        feed(*view, &paints);
        const qint64 total = paints.times.back();
        state.PauseTiming();
        qint64 last = 0;
        paintCount = int(paints.times.size());
        for (qint64 t : paints.times) {
            worstGap = std::max(worstGap, t - last);
            last = t;
        }
        worstGap = std::max(worstGap, total - last);
        view->viewport()->removeEventFilter(&paints);
        view.reset();
        state.ResumeTiming();
    }
    state.counters["worst_paint_gap_ms"] = double(worstGap) / 1e6;
    state.counters["paints"] = double(paintCount);
}
BENCHMARK(BM_ListingArrives)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full repaint of the filled list at random scroll positions.
void BM_RepaintWhileScrolling(benchmark::State& state) {
    auto view = makeList();
    feed(*view);
    std::mt19937 random(3);
    QScrollBar* bar = view->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(int(random() % unsigned(std::max(1, bar->maximum()))));
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintWhileScrolling)->Unit(benchmark::kMicrosecond);

// A change of width: the frame right after it (the rows in view measured
// again) and the layout of every row that follows once the new heights are
// known.
void BM_RepaintAfterResize(benchmark::State& state) {
    auto view = makeList();
    feed(*view);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    int step = 0;
    for (auto _ : state) {
        view->resize(500 + (step++ % 2) * 300, 420);
        view->viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintAfterResize)->Unit(benchmark::kMicrosecond);

void BM_LayoutOfAllRows(benchmark::State& state) {
    auto view = makeList();
    feed(*view);
    for (auto _ : state)
        view->doItemsLayout();
}
BENCHMARK(BM_LayoutOfAllRows)->Unit(benchmark::kMicrosecond);

// What the user sees after an edit of the bar: the query applied, the list
// laid out and painted.
void applyAndPaint(ChannelListFilterBar& bar, ChannelListView& view) {
    bar.apply();
    view.doItemsLayout();
    view.viewport()->repaint();
}

// Typing a search text letter by letter and erasing it again; each iteration
// is one keystroke (the first search of a list is measured on its own below).
void BM_SearchKeystroke(benchmark::State& state) {
    auto view = makeList();
    feed(*view);
    ChannelListFilterBar bar(view->rows());
    const QString word = QStringLiteral("the news");
    bar.searchEdit()->setText(word.left(1));
    applyAndPaint(bar, *view);
    std::vector<QString> steps;
    for (qsizetype n = 1; n <= word.size(); ++n)
        steps.push_back(word.left(n));
    for (qsizetype n = word.size() - 1; n >= 1; --n)
        steps.push_back(word.left(n));
    size_t step = 0;
    for (auto _ : state) {
        bar.searchEdit()->setText(steps[step++ % steps.size()]);
        applyAndPaint(bar, *view);
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The first letter typed over a fresh list, which also makes every row's
// search text.
void BM_FirstSearchKeystroke(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeList();
        feed(*view);
        ChannelListFilterBar bar(view->rows());
        state.ResumeTiming();
        bar.searchEdit()->setText(QStringLiteral("w"));
        applyAndPaint(bar, *view);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same once the search field had the focus and the idle passes made the
// search texts ahead.
void BM_FirstSearchKeystrokeAfterFocus(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto view = makeList();
        feed(*view);
        ChannelListFilterBar bar(view->rows());
        view->rows()->prepareSearch();
        while (!view->rows()->searchPrepared())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.ResumeTiming();
        bar.searchEdit()->setText(QStringLiteral("w"));
        applyAndPaint(bar, *view);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstSearchKeystrokeAfterFocus)->Unit(benchmark::kMillisecond)->Iterations(3);

// Typing the least number of users digit by digit ("2", "25", "250") and
// erasing it.
void BM_UserBoundKeystroke(benchmark::State& state) {
    auto view = makeList();
    feed(*view);
    ChannelListFilterBar bar(view->rows());
    const int steps[] = {2, 25, 250, 25, 2, 0};
    size_t step = 0;
    for (auto _ : state) {
        bar.minUsersEdit()->setValue(steps[step++ % std::size(steps)]);
        applyAndPaint(bar, *view);
    }
}
BENCHMARK(BM_UserBoundKeystroke)->Unit(benchmark::kMillisecond);

// A click on a column of the header: by users (largest first), reversed, by
// name, reversed.
void BM_SortClick(benchmark::State& state) {
    auto view = makeList();
    feed(*view);
    ChannelListFilterBar bar(view->rows());
    using Column = ChannelListFilterBar::Column;
    const std::pair<Column, Qt::SortOrder> clicks[] = {
        {ChannelListFilterBar::UsersColumn, Qt::DescendingOrder},
        {ChannelListFilterBar::UsersColumn, Qt::AscendingOrder},
        {ChannelListFilterBar::NameColumn, Qt::AscendingOrder},
        {ChannelListFilterBar::NameColumn, Qt::DescendingOrder},
    };
    size_t step = 0;
    for (auto _ : state) {
        const auto& [column, order] = clicks[step++ % std::size(clicks)];
        bar.header()->setSortIndicator(column, order);
        applyAndPaint(bar, *view);
    }
}
BENCHMARK(BM_SortClick)->Unit(benchmark::kMillisecond);

} // namespace
