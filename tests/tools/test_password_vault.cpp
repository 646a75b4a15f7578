// Where the passwords live: in a secret store that works (Config.ini keeps
// the keys, empty), scrambled in Config.ini where none runs, and the moves
// between the two after a store appears, fails or does not answer. The store
// here is the in-memory one; the desktop's is tested in platform.
#include "tools/PasswordVault.h"

#include "platform/IniFile.h"
#include "platform/MemorySecretStore.h"
#include "support/PrivateSessionBus.h"
#include "support/SharedSecretStore.h"
#include "tools/MainWindowSettings.h"
#include "tools/ServerOptionsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace brevlan;
using namespace std::chrono_literals;
using brevlan::test::SharedSecretStore;

namespace {

// Each test has its own directory and its own in-memory store. The vaults a test starts share that
// store, so dropping one vault and starting another plays a restart of the program with the
// secrets kept.
class Vault : public ::testing::Test {
protected:
    // The order of the members matters: ini is built from dir, and storeKey from ini.
    QTemporaryDir dir;
    MemorySecretStore store;
    QString ini = dir.filePath("Config.ini");
    // The store's entry is looked up by the absolute path of Config.ini, which keeps profiles
    // sharing one store apart.
    const QString storeKey = QFileInfo(ini).absoluteFilePath();

    // One start of the program: the vault loaded as at start.
    std::unique_ptr<PasswordVault> start(const QString& path = {}) {
        auto vault = std::make_unique<PasswordVault>(path.isEmpty() ? ini : path,
                                                     std::make_unique<SharedSecretStore>(store));
        vault->load(200ms);
        return vault;
    }
    // A file that cannot be opened reads as empty, so a wait on its ending just goes on until the
    // file is there.
    QByteArray bytes(const QString& path = {}) const {
        QFile f(path.isEmpty() ? ini : path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A null vault sends the password to the file in scrambled form. The ASSERT inside leaves only
    // this helper, not the test that called it.
    static void storeMain(const QString& path, const QString& password, PasswordVault* vault) {
        MainWindowSettings s;
        s.password = password;
        ASSERT_TRUE(s.store(path, vault));
    }
    // The settings object is new each time, so the password returned can only come from the file
    // or the vault.
    static QString loadMain(const QString& path, PasswordVault* vault) {
        MainWindowSettings s;
        s.load(path, vault);
        return s.password;
    }
};

TEST_F(Vault, AWorkingStoreHoldsThePasswordAndConfigIniTheEmptyKeyInItsPlace) {
    {
        // The block ends this vault before the file is compared and the next start made.
        auto vault = start();
        EXPECT_TRUE(vault->usesStore());
        storeMain(ini, "geheim", vault.get());
        // The key need not be empty when the call returns, so the file is polled until it is.
        waitUntil([&] { return bytes().endsWith("Password=\r\n"); });
        EXPECT_TRUE(vault->problem().isEmpty());
    }
    EXPECT_EQ(bytes(), "[Position]\r\nLeft=217\r\nTop=115\r\n[Speak]\r\nSpeak_ComboBox=-1\r\n"
                       "[IRC]\r\nNick=[user]\r\nServer=irc.libera.chat\r\nPassword=\r\n");
    EXPECT_TRUE(store.secrets.value(storeKey).contains("geheim"));
    // The next start finds it, and an unchanged password is written the same.
    auto vault = start();
    EXPECT_EQ(loadMain(ini, vault.get()), "geheim");
    // No wait follows, so storing an unchanged password has to leave the key empty by the time the
    // call returns.
    storeMain(ini, "geheim", vault.get());
    EXPECT_TRUE(bytes().endsWith("Password=\r\n"));
}

TEST_F(Vault, AScrambledPasswordFoundInConfigIniMovesToTheStore) {
    storeMain(ini, "старый пароль", nullptr); // as written where no store ran
    IniFile other(ini);
    // A section name written by hand in other letter case is the same server.
    other.writeString("IRC_SERVER_ZNC.example.net", "Bouncer_User", "alice");
    other.writeString("IRC_SERVER_ZNC.example.net", "Bouncer_Password", scramblePassword("zncpw"));
    ASSERT_TRUE(other.save());
    {
        auto vault = start();
        // Nothing in this block stores a password, so the loading itself and adoptBouncerPasswords
        // have to start the moves.
        EXPECT_EQ(loadMain(ini, vault.get()), "старый пароль");
        // The servers' passwords move at start too, not only when next used.
        adoptBouncerPasswords(ini, *vault);
        // The default "?" tells a missing key from an empty one: only a key that is present and
        // empty ends the wait.
        waitUntil([&] { return IniFile(ini).readString("IRC", "Password", "?").isEmpty(); });
        waitUntil([&] {
            return IniFile(ini)
                .readString("IRC_Server_znc.example.net", "Bouncer_Password", "?")
                .isEmpty();
        });
    }
    EXPECT_TRUE(IniFile(ini).valueExists("IRC_Server_znc.example.net", "Bouncer_Password"));
    auto vault = start();
    EXPECT_EQ(loadMain(ini, vault.get()), "старый пароль");
    EXPECT_EQ(loadServerOptions(ini, "znc.example.net", vault.get()).bouncer.password, "zncpw");
}

TEST_F(Vault, WithoutAStoreThePasswordIsScrambledExactlyAsBefore) {
    storeMain(dir.filePath("plain.ini"), "geheim", nullptr);
    // Written without a vault, these bytes are the reference for both modes below, where the whole
    // file has to match.
    const QByteArray asBefore = bytes(dir.filePath("plain.ini"));
    ASSERT_FALSE(asBefore.contains("geheim"));
    for (auto mode : {MemorySecretStore::Mode::Missing, MemorySecretStore::Mode::Failing}) {
        store.setMode(mode);
        // Without this the second mode would start on the file the first one left.
        QFile::remove(ini);
        auto vault = start();
        EXPECT_FALSE(vault->usesStore());
        storeMain(ini, "geheim", vault.get());
        EXPECT_EQ(bytes(), asBefore);
        EXPECT_EQ(loadMain(ini, vault.get()), "geheim");
        // No store running is no trouble; a failing one gets its line.
        EXPECT_EQ(vault->problem().isEmpty(), mode == MemorySecretStore::Mode::Missing);
    }
    EXPECT_TRUE(store.secrets.isEmpty());
}

TEST_F(Vault, AStoreThatFailsLaterGetsEveryPasswordBackScrambledWithOneLine) {
    auto vault = start();
    storeMain(ini, "geheim", vault.get());
    ServerOptions options;
    options.bouncer = {"alice", "", "zncpw"};
    ASSERT_TRUE(storeServerOptions(ini, "znc.example.net", options, vault.get()));
    // The bouncer password was handed over last, so the wait is for its scrambled form to go. The
    // main key is then asserted at once.
    waitUntil([&] { return !bytes().contains(scramblePassword("zncpw").toLatin1()); });
    ASSERT_TRUE(IniFile(ini).readString("IRC", "Password", "?").isEmpty());

    // Attached after the first moves and before the store turns bad, the spy counts just the lines
    // about that failure.
    QSignalSpy failed(vault.get(), &PasswordVault::failed);
    store.setMode(MemorySecretStore::Mode::Failing);
    // Only the main password changes here, yet "zncpw" has to return to the file too. Its key is
    // empty and the store fails, so it must come from what the vault already holds.
    storeMain(ini, "neues", vault.get());
    waitUntil([&] { return !failed.isEmpty(); });
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed.front().front().toString(),
              "Хранилище паролей недоступно: пароль сохранён в Config.ini");
    const IniFile after(ini);
    EXPECT_EQ(after.readString("IRC", "Password", {}), scramblePassword("neues"));
    EXPECT_EQ(after.readString("IRC_Server_znc.example.net", "Bouncer_Password", {}),
              scramblePassword("zncpw"));
    // From now on Config.ini keeps them, without another line.
    storeMain(ini, "drittes", vault.get());
    // Lets a queued second signal arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(IniFile(ini).readString("IRC", "Password", {}), scramblePassword("drittes"));
    for (const char* plain : {"geheim", "neues", "drittes", "zncpw"})
        EXPECT_FALSE(bytes().contains(plain)) << plain;
}

TEST_F(Vault, AStoreGoneSinceTheLastStartIsToldAndTheNewPasswordScrambled) {
    {
        auto vault = start();
        storeMain(ini, "geheim", vault.get());
        waitUntil([&] { return bytes().endsWith("Password=\r\n"); });
    }
    store.setMode(MemorySecretStore::Mode::Missing);
    // A missing store was no trouble where no Config.ini existed. Here the first start left an
    // empty key in the file, and the vault has to report the password it cannot read.
    auto vault = start();
    EXPECT_EQ(loadMain(ini, vault.get()), "");
    EXPECT_EQ(vault->problem(),
              "Хранилище паролей недоступно: пароль из него не прочитан, введите его заново");
    storeMain(ini, "neues", vault.get());
    EXPECT_EQ(IniFile(ini).readString("IRC", "Password", {}), scramblePassword("neues"));
    // Back with the store, the newer password wins and moves in.
    store.setMode(MemorySecretStore::Mode::Working);
    // The new vault is made and loaded before the assignment destroys the old one. The store still
    // holds "geheim" and the file the scrambled "neues", and the file's value has to win.
    vault = start();
    EXPECT_EQ(loadMain(ini, vault.get()), "neues");
    waitUntil([&] { return bytes().endsWith("Password=\r\n"); });
    EXPECT_TRUE(store.secrets.value(storeKey).contains("neues"));
}

TEST_F(Vault, AStoreThatDoesNotAnswerOrHoldsJunkIsLeftAsItIs) {
    struct Case {
        const char* name;
        MemorySecretStore::Mode mode;
        // What the store holds before the start and has to hold afterwards; empty means no entry
        // at all.
        QString held;
    };
    const Case cases[] = {
        {"silent", MemorySecretStore::Mode::Silent, {}},
        {"junk", MemorySecretStore::Mode::Working, QStringLiteral("not json")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.setMode(c.mode);
        // The store outlives each round, so entries of the round before are cleared.
        store.secrets.clear();
        if (!c.held.isEmpty())
            store.secrets.insert(storeKey, c.held);
        auto vault = start();
        EXPECT_FALSE(vault->usesStore());
        EXPECT_FALSE(vault->problem().isEmpty());
        storeMain(ini, "geheim", vault.get());
        EXPECT_EQ(IniFile(ini).readString("IRC", "Password", {}), scramblePassword("geheim"));
        // Gives a late write to the store the chance to happen before the entry is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(store.secrets.value(storeKey), c.held);
    }
}

TEST_F(Vault, TwoProfilesKeepTheirOwnPasswords) {
    QTemporaryDir otherDir;
    const QString otherIni = otherDir.filePath("Config.ini");
    {
        // Both vaults live at once over one store, so an entry not kept per path would be
        // overwritten by the other profile.
        auto first = start();
        auto second = start(otherIni);
        storeMain(ini, "erstes", first.get());
        storeMain(otherIni, "zweites", second.get());
        waitUntil([&] {
            return bytes().endsWith("Password=\r\n") && bytes(otherIni).endsWith("Password=\r\n");
        });
    }
    // The temporary vault lives to the end of the full expression and so outlasts the load that
    // uses it.
    EXPECT_EQ(loadMain(ini, start().get()), "erstes");
    EXPECT_EQ(loadMain(otherIni, start(otherIni).get()), "zweites");
}

} // namespace
