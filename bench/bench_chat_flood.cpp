// The whole program under a flood, measured from outside: the built program
// runs in a folder of its own on the offscreen platform, connects at start to
// a loopback server of the benchmark (Config.ini asks for it, logging on), and
// the server streams a busy evening as fast as the socket takes it:
//
//  - four channels joined, one with a names reply of 5,000 nicks;
//  - 100,000 channel messages over the four channels (colours, links and
//    smileys among them, Latin and Cyrillic text);
//  - 10,000 joins, parts, quits and nick changes;
//  - 2,000 private messages from 200 nicks (200 private pages).
//
// The time runs from the first flood line to the program's answer to a final
// PING; the program handles lines in order, so the answer comes after every
// line before it. Peak and final resident size are the program's own
// (VmHWM, VmRSS). BM_IdleUnconnected reports the resident and proportional
// set size of the program at rest, not connected, with an empty profile, once
// its size has settled, and whether it has loaded Qt Multimedia.
//
//   BREVLAN_PROGRAM=path/to/brevlan-irc   another build to measure (default:
//                                          the program of this build)
#include "support/ScriptedIrcServer.h"

#include "platform/IniFile.h"
#include "platform/QtText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <csignal>
#include <cstdint>

namespace {

QString programPath() {
    const QString asked = qEnvironmentVariable("BREVLAN_PROGRAM");
    if (!asked.isEmpty())
        return asked;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../brevlan-irc");
}

// A small deterministic generator, so every run streams the same bytes.
class Dice {
public:
    uint32_t next(uint32_t n) {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(m_state >> 33) % n;
    }

private:
    uint64_t m_state = 0x9e3779b97f4a7c15ull;
};

// The flood, as the bytes the server sends (windows-1251, CR LF).
QByteArray makeFlood(int& lineCount) {
    Dice dice;
    QByteArray out;
    out.reserve(16 << 20);
    lineCount = 0;
    auto line = [&](const QString& text) {
        out += brevlan::toCp1251(text);
        out += "\r\n";
        ++lineCount;
    };
    const QString channels[] = {"#main", "#talk", "#news", "#help"};
    QStringList nicks;
    for (int i = 0; i < 5000; ++i)
        nicks << (i % 3 ? QStringLiteral("user%1").arg(i) : QStringLiteral("Ник%1").arg(i));
    for (const QString& c : channels)
        line(":me!me@127.0.0.1 JOIN :" + c);
    // The names reply of the big channel, in lines of about 400 characters.
    QString names;
    for (int i = 0; i < nicks.size(); ++i) {
        const QString prefix = i % 50 == 0 ? "@" : i % 9 == 0 ? "+" : "";
        names += (names.isEmpty() ? "" : " ") + prefix + nicks[i];
        if (names.size() > 400 || i + 1 == nicks.size()) {
            line(":irc.test 353 me = #main :" + names);
            names.clear();
        }
    }
    line(":irc.test 366 me #main :End of /NAMES list.");
    for (int c = 1; c < 4; ++c) {
        line(":irc.test 353 me = " + channels[c] + " :@me " + nicks[c] + " " + nicks[c + 10]);
        line(":irc.test 366 me " + channels[c] + " :End of /NAMES list.");
    }

    const QStringList words = {"привет", "всем",  "hello",  "world", "как",     "дела",
                               "IRC",    "канал", "сервер", "the",   "weather", "today",
                               "ок",     "да",    "нет",    "ну",    "maybe",   "later"};
    auto sentence = [&](int i) {
        QString text;
        const uint32_t count = 5 + dice.next(20);
        for (uint32_t w = 0; w < count; ++w) {
            if (w)
                text += ' ';
            switch (dice.next(40)) {
            case 0:
                text += QStringLiteral("\x03%1").arg(dice.next(16));
                break;
            case 1:
                text += QChar(0x02);
                break;
            case 2:
                text += ":)";
                continue;
            case 3:
                text += QStringLiteral("http://example.org/page%1").arg(i);
                continue;
            default:
                break;
            }
            text += words[int(dice.next(uint32_t(words.size())))];
        }
        return text;
    };
    auto host = [](const QString& nick) { return nick + "!" + "u@host.example"; };

    // 100,000 channel messages, 10,000 membership events and 2,000 private
    // messages, interleaved evenly (one event after every tenth message, one
    // private message after every fiftieth).
    int renamed = 0;
    for (int i = 0; i < 100000; ++i) {
        const QString& nick = nicks[int(dice.next(uint32_t(nicks.size())))];
        const QString& channel = channels[i % 4];
        line(":" + host(nick) + " PRIVMSG " + channel + " :" + sentence(i));
        if (i % 10 == 9) {
            const int k = i / 10;
            const QString who = QStringLiteral("guest%1").arg(k / 4);
            switch (k % 4) {
            case 0:
                line(":" + host(who) + " JOIN :" + channels[k / 4 % 4]);
                break;
            case 1:
                line(":" + host(who) + " PART " + channels[k / 4 % 4] + " :bye");
                break;
            case 2:
                line(":" + host(nicks[4999 - renamed]) +
                     " NICK :" + QStringLiteral("renamed%1").arg(renamed));
                nicks[4999 - renamed] = QStringLiteral("renamed%1").arg(renamed);
                ++renamed;
                break;
            default:
                line(":" + host(nicks[int(dice.next(4000))]) + " QUIT :Client quit");
                break;
            }
        }
        if (i % 50 == 49) {
            const int k = i / 50;
            line(":" + host(QStringLiteral("friend%1").arg(k % 200)) +
                 " PRIVMSG me :" + sentence(i));
        }
    }
    line("PING :flood-end");
    return out;
}

// The built program copied into a folder of its own, so its Config.ini and
// IRC folder land there.
struct ProgramRun {
    bool prepare() {
        return dir.isValid() && QFile::copy(programPath(), dir.filePath("brevlan-irc"));
    }
    void configure(quint16 port) {
        brevlan::IniFile ini(dir.filePath("Config.ini"));
        ini.writeBool("IRC_Settings", "Servis_Start_Connected", true);
        ini.writeBool("IRC_Settings", "Servis_Logs", true);
        ini.writeInteger("IRC_Settings", "Port", port);
        ini.writeString("IRC", "Server", "127.0.0.1");
        ini.writeString("IRC", "Nick", "me");
        ini.save();
    }
    bool start() {
        process.setProgram(dir.filePath("brevlan-irc"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        return process.waitForStarted(10000);
    }
    // A figure in kB from one of the program's /proc files: "VmHWM:" (peak)
    // or "VmRSS:" (now) from status, "Pss:" from smaps_rollup.
    long procKb(const char* file, const char* key) const {
        QFile f(QStringLiteral("/proc/%1/%2").arg(process.processId()).arg(QLatin1String(file)));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith(key))
                return l.mid(qstrlen(key)).trimmed().split(' ').front().toLong();
        return 0;
    }
    long statusKb(const char* key) const { return procKb("status", key); }
    // True when the program has mapped a file whose name contains part.
    bool hasMapped(const char* part) const {
        QFile f(QStringLiteral("/proc/%1/maps").arg(process.processId()));
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(part);
    }
    // Waits until the resident size has not changed for a second (at most
    // timeoutMs): the program has started and has nothing more to do.
    void waitUntilSettled(int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        long last = -1;
        int steady = 0;
        while (clock.elapsed() < timeoutMs && steady < 5) {
            QTest::qWait(200);
            const long now = statusKb("VmRSS:");
            steady = now == last && now > 0 ? steady + 1 : 0;
            last = now;
        }
    }
    void stop() {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(process.processId()), SIGTERM);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
        }
    }
    ~ProgramRun() { stop(); }

    QTemporaryDir dir;
    QProcess process;
};

void BM_FloodReplay(benchmark::State& state) {
    int lineCount = 0;
    const QByteArray flood = makeFlood(lineCount);
    for (auto _ : state) {
        ScriptedIrcServer server;
        server.autoJoin = false;
        ProgramRun run;
        if (!server.listen() || !run.prepare()) {
            state.SkipWithError("no program to run");
            return;
        }
        run.configure(server.port());
        if (!run.start() || !server.waitForLine("USER", 20000) ||
            !server.waitForLine("PRIVMSG NICKSERV", 10000)) {
            state.SkipWithError("the program did not register");
            return;
        }
        // Let the greeting settle, then stream.
        QTest::qWait(500);
        const long before = run.statusKb("VmRSS:");
        QEventLoop loop;
        QElapsedTimer clock;
        qint64 elapsed = -1;
        server.onLine = [&](const QString& l) {
            if (l.startsWith("PONG") && l.contains("flood-end")) {
                elapsed = clock.nsecsElapsed();
                loop.quit();
            }
        };
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        clock.start();
        server.sendRaw(flood);
        loop.exec();
        if (elapsed < 0) {
            state.SkipWithError("no answer to the final PING");
            return;
        }
        state.SetIterationTime(double(elapsed) / 1e9);
        state.counters["lines"] = lineCount;
        state.counters["MB"] = double(flood.size()) / 1e6;
        state.counters["rss_start_kb"] = double(before);
        state.counters["peak_kb"] = double(run.statusKb("VmHWM:"));
        state.counters["rss_end_kb"] = double(run.statusKb("VmRSS:"));
        server.onLine = nullptr;
    }
}
BENCHMARK(BM_FloodReplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleUnconnected(benchmark::State& state) {
    for (auto _ : state) {
        ProgramRun run;
        if (!run.prepare() || !run.start()) {
            state.SkipWithError("no program to run");
            return;
        }
        // At rest: started, shown, nothing more to do.
        run.waitUntilSettled(20000);
        state.counters["rss_kb"] = double(run.statusKb("VmRSS:"));
        state.counters["pss_kb"] = double(run.procKb("smaps_rollup", "Pss:"));
        state.counters["peak_kb"] = double(run.statusKb("VmHWM:"));
        // Sound and speech are loaded on first use, not at start.
        state.counters["multimedia_loaded"] = run.hasMapped("libQt6Multimedia") ? 1 : 0;
    }
}
BENCHMARK(BM_IdleUnconnected)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
