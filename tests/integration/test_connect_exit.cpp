// The program itself: it starts, connects at start when Config.ini asks for
// it, and on SIGTERM or SIGINT ends the normal way, every window storing its
// settings in the reverse order of creation; with a keyring on its session
// bus the password moves there. Each run has a session bus of its own, so
// the user's desktop services are never touched.
#include "support/GnomeKeyring.h"
#include "support/PrivateSessionBus.h"
#include "support/ScriptedIrcServer.h"

#include "platform/IniFile.h"
#include "tools/PasswordVault.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <utility>

namespace {

// The built program, copied into a folder of its own so its Config.ini and
// IRC folder land there.
class ProgramRun {
public:
    bool prepare() {
        const QString built =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../brevlan-irc");
        if (!QFile::exists(built) || !dir.isValid())
            return false;
        return QFile::copy(built, dir.filePath("brevlan-irc"));
    }
    // The session bus the program sees; empty: none.
    QString busAddress() const { return hasBus ? bus.address() : QString(); }

    bool start() {
        process.setProgram(dir.filePath("brevlan-irc"));
        if (fullDisk)
            process.setChildProcessModifier([] {
                // Every write to a file fails, as on a full disk.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit none = {0, 0};
                ::getrlimit(RLIMIT_FSIZE, &none);
                none.rlim_cur = 0;
                ::setrlimit(RLIMIT_FSIZE, &none);
            });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("DISPLAY");
        if (hasBus)
            env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        else
            env.remove("DBUS_SESSION_BUS_ADDRESS");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start();
        return process.waitForStarted(10000);
    }

    // Sends sig and waits for the program to end; true when it ended by itself
    // with exit code 0.
    bool stopWith(int sig) {
        ::kill(pid_t(process.processId()), sig);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QString config() const { return dir.filePath("Config.ini"); }

    PrivateSessionBus bus;
    bool hasBus = bus.start();
    QTemporaryDir dir;
    QProcess process;
    bool fullDisk = false;
};

// Section names of an INI file, in file order.
QStringList sections(const QString& path) {
    QFile f(path);
    QStringList out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[') && t.endsWith(']'))
            out.push_back(QString::fromLatin1(t.mid(1, t.size() - 2)));
    }
    return out;
}

TEST(ProgramExit, TerminationSignalsStoreEverySettingInOrder) {
    for (int sig : {SIGTERM, SIGINT}) {
        ProgramRun run;
        if (!run.prepare())
            GTEST_SKIP() << "the program is not built beside the tests";
        ASSERT_TRUE(run.start());
        QTest::qWait(1500);
        ASSERT_EQ(run.process.state(), QProcess::Running) << run.process.readAll().toStdString();
        EXPECT_TRUE(run.stopWith(sig)) << sig << run.process.readAll().toStdString();
        // Windows are destroyed in the reverse order of creation, each
        // storing its own sections; the views' and the input line's sections
        // come after them.
        EXPECT_EQ(sections(run.config()),
                  (QStringList{"IRC_Bot", "IrcFavorite", "IRC_Settings", "Brevlan_Desktop",
                               "Position", "Speak", "IRC", "Brevlan_View", "Brevlan_Input"}))
            << sig;
        brevlan::IniFile ini(run.config());
        EXPECT_EQ(ini.readString("IRC", "Nick", {}), "[user]");
        EXPECT_TRUE(QFile::exists(run.dir.filePath("IRC/Findtext.txt")));
    }
}

TEST(ProgramExit, WithAKeyringOnTheBusThePasswordMovesThereAndItsKeyStaysEmpty) {
    ProgramRun run;
    if (!run.prepare())
        GTEST_SKIP() << "the program is not built beside the tests";
    if (!GnomeKeyring::installed())
        GTEST_SKIP() << "gnome-keyring is not installed";
    GnomeKeyring keyring;
    ASSERT_TRUE(keyring.start(run.busAddress()));
    // Written where no store ran: scrambled.
    brevlan::IniFile before(run.config());
    before.writeString("IRC", "Nick", "tester");
    before.writeString("IRC", "Password", brevlan::scramblePassword("hunter22"));
    ASSERT_TRUE(before.save());

    ASSERT_TRUE(run.start());
    QTest::qWait(1500);
    ASSERT_EQ(run.process.state(), QProcess::Running) << run.process.readAll().toStdString();
    EXPECT_TRUE(run.stopWith(SIGTERM)) << run.process.readAll().toStdString();
    const brevlan::IniFile after(run.config());
    EXPECT_TRUE(after.valueExists("IRC", "Password"));
    EXPECT_EQ(after.readString("IRC", "Password", "?"), "");
    EXPECT_EQ(after.readString("IRC", "Nick", {}), "tester");
    // The keyring has it, under this profile's Config.ini (asked from
    // outside, as the desktop's own tools see it).
    QProcess lookup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", run.busAddress());
    lookup.setProcessEnvironment(env);
    lookup.start("secret-tool", {"lookup", "server", "brevlan-irc", "user",
                                 QFileInfo(run.config()).absoluteFilePath()});
    ASSERT_TRUE(lookup.waitForFinished(10000)) << "secret-tool (libsecret-tools) is needed";
    EXPECT_TRUE(lookup.readAllStandardOutput().contains("hunter22"));
}

TEST(ProgramExit, AFullDiskAtExitKeepsEveryFileAndSaysSo) {
    ProgramRun run;
    if (!run.prepare())
        GTEST_SKIP() << "the program is not built beside the tests";
    const QByteArray config = "[IRC_Settings]\r\nUsername=Vasya\r\n[IRC_Bot]\r\nOn=1\r\n"
                              "[IrcFavorite]\r\nAutoJoin=1\r\n[IRC]\r\nNick=vasya\r\n";
    const QByteArray kick = "spam\r\n";
    ASSERT_TRUE(QDir(run.dir.path()).mkpath("IRC/Bot"));
    for (const auto& [path, bytes] :
         {std::pair{run.config(), config}, std::pair{run.dir.filePath("IRC/Bot/Kick.txt"), kick}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    run.fullDisk = true;
    ASSERT_TRUE(run.start());
    QTest::qWait(1500);
    ASSERT_EQ(run.process.state(), QProcess::Running) << run.process.readAll().toStdString();
    EXPECT_TRUE(run.stopWith(SIGTERM));
    const QString said = QString::fromLocal8Bit(run.process.readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("Не удалось записать файл ") + run.config()))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Прежнее содержимое файла сохранено.")));
    QFile ini(run.config());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), config);
    QFile list(run.dir.filePath("IRC/Bot/Kick.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(list.readAll(), kick);
}

TEST(ProgramExit, ConnectsAtStartWhenAsked) {
    ScriptedIrcServer server;
    ASSERT_TRUE(server.listen());
    ProgramRun run;
    if (!run.prepare())
        GTEST_SKIP() << "the program is not built beside the tests";
    {
        brevlan::IniFile ini(run.config());
        ini.writeBool("IRC_Settings", "Servis_Start_Connected", true);
        ini.writeInteger("IRC_Settings", "Port", server.port());
        ini.writeString("IRC", "Server", "127.0.0.1");
        ini.writeString("IRC", "Nick", "starter");
        ASSERT_TRUE(ini.save());
    }
    ASSERT_TRUE(run.start());
    ASSERT_TRUE(server.waitForLine("NICK starter", 15000)) << run.process.readAll().toStdString();
    ASSERT_TRUE(server.waitForLine("PRIVMSG NICKSERV :IDENTIFY ", 5000));
    EXPECT_TRUE(run.stopWith(SIGTERM)) << run.process.readAll().toStdString();
    EXPECT_TRUE(server.waitForNoClient());
    EXPECT_EQ(brevlan::IniFile(run.config()).readString("IRC", "Nick", {}), "starter");
}

} // namespace
