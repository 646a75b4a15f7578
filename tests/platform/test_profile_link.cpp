// Where the profile lives, the command line, and irc:// links.
#include "platform/IrcLink.h"
#include "platform/ProfileLocation.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>

using namespace brevlan;

namespace {

// Makes the missing parent folders and then an empty file. A failed ASSERT leaves only this
// helper, not the test that called it.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(ProfileLocation, DecidesPortableInstalledOrExplicit) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString portableExe = root + "/unpacked";
    const QString prefixBin = root + "/prefix/bin";
    const QString configured = root + "/configured";
    QDir().mkpath(portableExe);
    // A desktop entry under share/applications next to bin marks the prefix as installed, so that
    // case gives Installed although its folder counts as writable.
    touch(root + "/prefix/share/applications/" + QLatin1String(DesktopEntryName));
    // A Config.ini beside the program makes the profile portable even where the folder is
    // read-only; without it the same answer gives Installed.
    touch(configured + "/Config.ini");

    struct Case {
        const char* name;
        QString exe;
        QString explicitProfile;
        // The answer the injected check gives for every path, so a read-only folder can be tested
        // without changing permissions, which root would pass anyway.
        bool writable;
        ProfileKind kind;
        QString configRoot;
        QString dataRoot;
    } cases[] = {
        {"unpacked and writable",
         portableExe,
         {},
         true,
         ProfileKind::Portable,
         portableExe,
         portableExe},
        {"read-only folder",
         portableExe,
         {},
         false,
         ProfileKind::Installed,
         root + "/cfg/brevlan-irc",
         root + "/data/brevlan-irc"},
        {"installed in a writable prefix",
         prefixBin,
         {},
         true,
         ProfileKind::Installed,
         root + "/cfg/brevlan-irc",
         root + "/data/brevlan-irc"},
        {"Config.ini beside a read-only program",
         configured,
         {},
         false,
         ProfileKind::Portable,
         configured,
         configured},
        {"--profile wins", prefixBin, root + "/mine", true, ProfileKind::Explicit, root + "/mine",
         root + "/mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileInputs inputs{c.exe, c.explicitProfile, root + "/cfg", root + "/data", root};
        const Profile p = chooseProfile(inputs, [&](const QString&) { return c.writable; });
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.folder.configRoot(), c.configRoot);
        EXPECT_EQ(p.folder.dataRoot(), c.dataRoot);
    }
}

TEST(ProfileLocation, XdgDefaultsUnderHomeAndRelativeValuesIgnored) {
    // In order: program folder, explicit profile, config home, data home, home. The config home is
    // relative and the data home is empty, so both fall back to the folders under /home/u.
    ProfileInputs inputs{"/nonexistent/bin", {}, "relative/cfg", {}, "/home/u"};
    const Profile p = chooseProfile(inputs, [](const QString&) { return false; });
    EXPECT_EQ(p.folder.configIni(), "/home/u/.config/brevlan-irc/Config.ini");
    EXPECT_EQ(p.folder.ircFolder(), "/home/u/.local/share/brevlan-irc/IRC");
}

TEST(ProfileLocation, InstalledFoldersArePrivate) {
    QTemporaryDir dir;
    // Neither a nor b exists yet, so creating the profile folders has to make the missing parents
    // as well.
    ProfileInputs inputs{
        "/nonexistent/bin", {}, dir.path() + "/a/cfg", dir.path() + "/b/data", dir.path()};
    const Profile p = chooseProfile(inputs, [](const QString&) { return false; });
    ASSERT_TRUE(createProfileFolders(p));
    for (const QString& folder : {p.folder.configRoot(), p.folder.dataRoot()}) {
        SCOPED_TRACE(folder.toStdString());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask strips the file type bits from st_mode. The rest has to be exactly 0700, so one
        // bit for group or others fails the test.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    // makeFoldersFor takes the path of a file and creates the folder that holds it: the log of
    // #chan on host needs IRC/Logs/host under the data root.
    EXPECT_TRUE(p.folder.makeFoldersFor(p.folder.configIni()));
    EXPECT_TRUE(p.folder.makeFoldersFor(p.folder.logFile("host", "#chan")));
    EXPECT_TRUE(QFileInfo(p.folder.dataRoot() + "/IRC/Logs/host").isDir());
}

TEST(CommandLine, ProfileAndLink) {
    struct Case {
        QStringList args;
        QString profile, link;
        // Only whether there is a message is compared, not its text. An error does not clear what
        // was parsed before it: with two links the first is still returned.
        bool error;
    } cases[] = {
        {{"p"}, {}, {}, false},
        {{"p", "--profile", "/tmp/x"}, "/tmp/x", {}, false},
        {{"p", "--profile=/tmp/y", "irc://h/#a"}, "/tmp/y", "irc://h/#a", false},
        {{"p", "IRCS://h/#a"}, {}, "IRCS://h/#a", false},
        {{"p", "--profile"}, {}, {}, true},
        {{"p", "--profile="}, {}, {}, true},
        {{"p", "irc://a", "irc://b"}, {}, "irc://a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.profile, c.profile);
        EXPECT_EQ(line.link, c.link);
        EXPECT_EQ(!line.error.isEmpty(), c.error);
    }
    // An unknown option is no error. It is collected in ignored together with the word after it,
    // which is not taken for a link.
    EXPECT_EQ(parseCommandLine({"p", "-style", "x"}).ignored, QStringList({"-style", "x"}));
}

TEST(IrcLink, GoodLinks) {
    struct Case {
        const char* text;
        bool tls;
        const char* host;
        int port;
        // Keys follow the order of the channels, so k1 belongs to #a and k2 to #b.
        QStringList channels, keys;
        const char* nick;
    } cases[] = {
        {"irc://irc.example.net", false, "irc.example.net", 6667, {}, {}, ""},
        {"irc://irc.example.net/", false, "irc.example.net", 6667, {}, {}, ""},
        {"ircs://irc.example.net", true, "irc.example.net", 6697, {}, {}, ""},
        {"irc://h:7000/#chan", false, "h", 7000, {"#chan"}, {}, ""},
        {"irc://h/chan", false, "h", 6667, {"#chan"}, {}, ""},
        {"irc://h/%23chan", false, "h", 6667, {"#chan"}, {}, ""},
        {"irc://h/#a,#b?k1,k2", false, "h", 6667, {"#a", "#b"}, {"k1", "k2"}, ""},
        {"irc://h/#a,needkey?k", false, "h", 6667, {"#a"}, {"k"}, ""},
        {"irc://h/&local", false, "h", 6667, {"&local"}, {}, ""},
        {"irc://h/#%D0%BA%D0%B0%D0%BD%D0%B0%D0%BB", false, "h", 6667, {"#канал"}, {}, ""},
        {"irc://[::1]:6668/#x", false, "::1", 6668, {"#x"}, {}, ""},
        {"irc://h/Vasya,isnick", false, "h", 6667, {}, {}, "Vasya"},
        {"  irc://user@h/#x  ", false, "h", 6667, {"#x"}, {}, ""},
    };
    // Without a port, irc gives 6667 and ircs gives 6697. A bare name gets a # in front, while
    // names that start with # or & stay as they are. Escapes are decoded first, so %23chan and
    // chan both end as #chan. The user part before @ and the blanks around the link are dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const IrcLinkResult r = parseIrcLink(QString::fromUtf8(c.text));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.link.tls, c.tls);
        EXPECT_EQ(r.link.host, QString::fromUtf8(c.host));
        EXPECT_EQ(r.link.port, c.port);
        EXPECT_EQ(r.link.channels, c.channels);
        EXPECT_EQ(r.link.keys, c.keys);
        EXPECT_EQ(r.link.nick, QString::fromUtf8(c.nick));
    }
}

TEST(IrcLink, BadLinksGetAMessage) {
    // Ports have to be numbers from 1 to 65535, so 0, 99999 and x fail. Blanks and line breaks are
    // refused after decoding: %0D%0A would otherwise end the command being sent and let QUIT go
    // out as one of its own.
    for (const char* text :
         {"", "http://h/#a", "irc:/h", "irc://", "irc://:6667/#a", "irc://h:0/#a",
          "irc://h:99999/#a", "irc://h:x/#a", "irc://h/#a%20b", "irc://h/#a%0D%0AQUIT",
          "irc://h/#a?k%20ey", "irc://h/a,b,isnick", "irc://[::1/#a", "irc://h/#"}) {
        SCOPED_TRACE(text);
        const IrcLinkResult r = parseIrcLink(QString::fromUtf8(text));
        EXPECT_FALSE(r.ok());
        // Only the start of the message is fixed here; the detail after it may differ for each
        // kind of mistake.
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Неверная ссылка IRC")));
    }
}

TEST(SingleInstance, ALaterProcessHandsItsLinkToTheFirst) {
    QTemporaryDir dir;
    const QString socket = dir.path() + "/instance";
    SingleInstance first(socket);
    // Nobody runs yet: the first process keeps going and listens.
    EXPECT_FALSE(SingleInstance(socket).handToRunning(QString(), 200));
    // Constructing the object does not claim the socket; listen does. That is why the attempt
    // above fails although first already exists.
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(&first, &SingleInstance::messageReceived,
                     [&](const QString& m) { received.append(m); });

    // The later one blocks while it waits for the answer, so it runs on
    // its own thread here as it would in its own process.
    for (const QString& link : {QStringLiteral("irc://h/#a"), QString()}) {
        bool handed = false;
        std::thread later([&] { handed = SingleInstance(socket).handToRunning(link); });
        QElapsedTimer clock;
        clock.start();
        // received grows only while this thread runs processEvents, so taking the count after the
        // other thread has started cannot miss a message.
        const qsizetype want = received.size() + 1;
        // The first instance answers from this event loop, so it has to be pumped while the other
        // thread waits. The loop gives up after 5 seconds.
        while (received.size() < want && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The other thread writes handed, so it may be read only after the join.
        later.join();
        EXPECT_TRUE(handed);
    }
    // A start without a link also reaches the first process, as an empty message.
    EXPECT_EQ(received, QStringList({"irc://h/#a", ""}));
}

TEST(SingleInstance, ProfilesGetTheirOwnSockets) {
    EXPECT_NE(instanceSocketPath(DataFolder("/a")), instanceSocketPath(DataFolder("/b")));
    // A trailing slash names the same folder, so it has to give the same socket; otherwise one
    // profile could be opened twice.
    EXPECT_EQ(instanceSocketPath(DataFolder("/a")), instanceSocketPath(DataFolder("/a/")));
}
