// Replays a busy channel through the real main window and engine on the
// offscreen platform: server lines go in at the transport's edge, the window
// draws them, keeps the line limit (200) and writes the logs. The event loop
// runs between bursts of lines, as it does between socket reads.
//
//  BM_ShownChannel     20,000 messages into the channel page that is shown
//  BM_ShownChannelPlainLines  the same without timestamps and nick colours
//  BM_SpreadOverPages  20,000 messages over 4 channel pages and 200 private pages
//  BM_NamesReply       a names reply of 10,000 nicks filling the nick list
#include "chat/ClientComposition.h"
#include "chat/ConnectionController.h"
#include "chat/MembershipEvents.h"
#include "chat/NickList.h"
#include "chat/PageSet.h"
#include "engine/IrcSession.h"
#include "engine/Transport.h"
#include "platform/DataFolder.h"
#include "platform/IniFile.h"
#include "platform/OnlineCheck.h"
#include "platform/SoundPlayer.h"
#include "platform/Speech.h"
#include "tools/SettingsDialog.h"
#include "view/Alerts.h"
#include "view/PopupNotice.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>
#include <unistd.h>

namespace {

using brevlan::bench::residentKb;

constexpr int kMessages = 20000;
constexpr int kBurst = 200; // lines handled between two passes of the event loop

// The connection's edge: lines are pushed in by the benchmark, lines written
// by the window are dropped.
class ReplayTransport : public brevlan::Transport {
public:
    void connectToHost() override {
        QTimer::singleShot(0, [this] {
            m_open = true;
            listener()->transportConnected();
        });
    }
    bool connected() const override { return m_open; }
    void writeLine(std::string_view) override {}
    void disconnect() override {
        m_open = false;
        listener()->transportDisconnected();
    }
    std::string localAddress() const override { return "127.0.0.1"; }
    void deliver(const std::string& line) { listener()->transportLine(line); }

private:
    bool m_open = false;
};

// The program's windows, connected and greeted.
struct Window {
    // decorated: the views show timestamps and nick colours (the defaults).
    explicit Window(bool decorated = true) {
        if (!decorated) {
            brevlan::IniFile ini(folder.configIni());
            ini.writeBool(QStringLiteral("Brevlan_View"), QStringLiteral("Timestamps"), false);
            ini.writeBool(QStringLiteral("Brevlan_View"), QStringLiteral("NickColours"), false);
            ini.save();
        }
        MainWindowOptions options;
        options.makeAlerts = [](QWidget* w) {
            return std::make_unique<Alerts>(w, nullptr, nullptr, nullptr);
        };
        options.onlineCheck = std::make_unique<brevlan::FunctionOnlineCheck>([] { return true; });
        auto t = std::make_unique<ReplayTransport>();
        transport = t.get();
        options.transport = std::move(t);
        client = std::make_unique<ClientComposition>(folder, std::move(options));
        form = &client->mainWindow();
        form->resize(1000, 700);
        form->show();
        form->findChild<QLineEdit*>("Irc_Nik_Edit")->setText("me");
        form->connection().toggleConnection();
        while (!transport->connected())
            QApplication::processEvents();
        deliver(":irc.test 001 me :Welcome");
        deliver(":irc.test 255 me :I have 1 clients and 0 servers");
    }
    ~Window() { client.reset(); }
    void deliver(const std::string& line) { transport->deliver(line); }
    void join(const std::string& channel) {
        deliver(":me!u@h JOIN :" + channel);
        deliver(":irc.test 353 me = " + channel + " :@me alice bob");
        deliver(":irc.test 366 me " + channel + " :End of /NAMES list.");
    }
    void pump() { QApplication::processEvents(); }

    QTemporaryDir dir;
    brevlan::DataFolder folder{dir.path()};
    ReplayTransport* transport = nullptr;
    std::unique_ptr<ClientComposition> client;
    MainWindow* form = nullptr;
};

std::string message(int i, const std::string& target) {
    return ":nick" + std::to_string(i % 50) + "!user@host.example PRIVMSG " + target +
           " :hello \x03"
           "4everyone\x03 in here, this is a typical message about the weather :) number " +
           std::to_string(i);
}

// Replays kMessages lines made by line(i) per iteration, running the event
// loop after every burst. Reports the resident memory after the first
// thousand messages, after the first, fourth and twelfth pass and at the end:
// once every view has reached the line limit (within the first pass for one
// channel, during the third for 204 conversations) and the allocator has
// settled, it stays level.
template <class Line> void replay(benchmark::State& state, Window& w, Line line) {
    long afterFirstThousand = 0;
    long afterFirstPass = 0;
    long afterFourthPass = 0;
    long afterTwelfthPass = 0;
    int pass = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            w.deliver(line(i));
            if (i % kBurst == kBurst - 1)
                w.pump();
            if (i == 999 && afterFirstThousand == 0)
                afterFirstThousand = residentKb(true);
        }
        w.pump();
        ++pass;
        if (pass == 1)
            afterFirstPass = residentKb(true);
        if (pass == 4)
            afterFourthPass = residentKb(true);
        if (pass == 12)
            afterTwelfthPass = residentKb(true);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["rss_1000_kb"] = double(afterFirstThousand);
    state.counters["rss_pass1_kb"] = double(afterFirstPass);
    state.counters["rss_pass4_kb"] = double(afterFourthPass);
    state.counters["rss_pass12_kb"] = double(afterTwelfthPass);
    state.counters["rss_end_kb"] = double(residentKb(true));
}

void BM_ShownChannel(benchmark::State& state) {
    Window w;
    w.join("#busy");
    w.pump();
    replay(state, w, [](int i) { return message(i, "#busy"); });
}
BENCHMARK(BM_ShownChannel)->Unit(benchmark::kMillisecond)->Iterations(16);

void BM_ShownChannelPlainLines(benchmark::State& state) {
    Window w(false);
    w.join("#busy");
    w.pump();
    replay(state, w, [](int i) { return message(i, "#busy"); });
}
BENCHMARK(BM_ShownChannelPlainLines)->Unit(benchmark::kMillisecond)->Iterations(16);

void BM_SpreadOverPages(benchmark::State& state) {
    Window w;
    const std::string channels[] = {"#one", "#two", "#three", "#four"};
    for (const std::string& c : channels)
        w.join(c);
    std::vector<std::string> people;
    for (int i = 0; i < 200; ++i) {
        people.push_back("friend" + std::to_string(i));
        w.deliver(":" + people.back() + "!f@h PRIVMSG me :hi");
    }
    w.pump();
    // One line in turn to each of the 204 conversations; the views reach the
    // line limit during the third pass.
    replay(state, w, [&](int i) {
        const int k = i % 204;
        if (k < 4)
            return message(i, channels[k]);
        return ":" + people[size_t(k - 4)] + "!f@h PRIVMSG me :a private word number " +
               std::to_string(i);
    });
}
BENCHMARK(BM_SpreadOverPages)->Unit(benchmark::kMillisecond)->Iterations(24);

void BM_NamesReply(benchmark::State& state) {
    Window w;
    w.join("#huge");
    w.pump();
    // 10,000 nicks in names lines of about 400 characters, as a server sends them.
    std::vector<std::string> lines;
    std::string current;
    for (int i = 0; i < 10000; ++i) {
        const char* prefix = i % 20 == 0 ? "@" : i % 7 == 0 ? "+" : "";
        current += std::string(current.empty() ? "" : " ") + prefix + "user" +
                   std::to_string(i * 7919 % 10007);
        if (current.size() > 400) {
            lines.push_back(":irc.test 353 me = #huge :" + current);
            current.clear();
        }
    }
    if (!current.empty())
        lines.push_back(":irc.test 353 me = #huge :" + current);
    int entries = 0;
    for (auto _ : state) {
        for (const std::string& l : lines)
            w.deliver(l);
        w.deliver(":irc.test 366 me #huge :End of /NAMES list.");
        w.pump();
        entries = channelNickList(w.form->pages().findPage("#huge"))->count();
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_NamesReply)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
