// The desktop's secret store through QtKeychain, on a private D-Bus session:
// first with no secret service on the bus, then with a real GNOME Keyring
// (unlocked headless with a password on its input), then after it went away.
// The steps share one bus and one keyring, as one session of a desktop does,
// so they run in order in one test.
#include "platform/KeychainSecretStore.h"

#include "support/GnomeKeyring.h"
#include "support/PrivateSessionBus.h"
#include "tools/MainWindowSettings.h"
#include "tools/PasswordVault.h"

#include "platform/IniFile.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace brevlan;
using namespace std::chrono_literals;

namespace {

const SecretAnswer NoAnswer{SecretAnswer::Status::Failed, {}, QStringLiteral("no answer")};

SecretAnswer readNow(SecretStore& store, const QString& key) {
    std::optional<SecretAnswer> answer;
    store.read(key, [&](const SecretAnswer& a) { answer = a; });
    waitUntil([&] { return answer.has_value(); });
    return answer.value_or(NoAnswer);
}

SecretAnswer writeNow(SecretStore& store, const QString& key, const QString& text) {
    std::optional<SecretAnswer> answer;
    store.write(key, text, [&](const SecretAnswer& a) { answer = a; });
    waitUntil([&] { return answer.has_value(); });
    return answer.value_or(NoAnswer);
}

TEST(KeychainSecretStore, WithoutAServiceThenWithGnomeKeyringThenAfterItWent) {
    if (!GnomeKeyring::installed())
        GTEST_SKIP() << "gnome-keyring is not installed";
    // GLib ends a process whose session bus closes; this test ends its bus
    // itself, after QtKeychain's libsecret has used it.
    std::signal(SIGTERM, SIG_IGN);
    QTemporaryDir home;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.start());
    // The client finds the bus, and the back end QtKeychain chooses, through
    // the environment.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DESKTOP_SESSION");
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());

    const QString ini = home.filePath("Config.ini");
    const QString key = QStringLiteral("test:") + ini;

    // No service on the bus: answered at once, nothing waited for.
    {
        KeychainSecretStore store(QStringLiteral("brevlan-irc-test"));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(readNow(store, key).status, SecretAnswer::Status::NoStore);
        EXPECT_EQ(writeNow(store, key, "x").status, SecretAnswer::Status::NoStore);
        EXPECT_LT(clock.elapsed(), 3000);
        // Config.ini keeps the password scrambled, silently.
        PasswordVault vault(ini, std::make_unique<KeychainSecretStore>("brevlan-irc-test"));
        vault.load(3s);
        EXPECT_FALSE(vault.usesStore());
        EXPECT_TRUE(vault.problem().isEmpty());
    }

    GnomeKeyring keyring;
    ASSERT_TRUE(keyring.start(bus.address())) << "gnome-keyring-daemon did not serve the bus";

    {
        KeychainSecretStore store(QStringLiteral("brevlan-irc-test"));
        EXPECT_EQ(readNow(store, key).status, SecretAnswer::Status::NotFound);
        EXPECT_EQ(writeNow(store, key, "пароль \"1\"").status, SecretAnswer::Status::Done);
        const auto back = readNow(store, key);
        EXPECT_EQ(back.status, SecretAnswer::Status::Done);
        EXPECT_EQ(back.text, "пароль \"1\"");
        // Another key (another profile) holds nothing.
        EXPECT_EQ(readNow(store, key + "2").status, SecretAnswer::Status::NotFound);
    }

    // The main window's password through the vault: in the keyring, the key
    // empty in Config.ini, and back at the next start.
    PasswordVault vault(ini, std::make_unique<KeychainSecretStore>("brevlan-irc-test"));
    vault.load(5s);
    ASSERT_TRUE(vault.usesStore()) << vault.problem().toStdString();
    MainWindowSettings out;
    out.password = QStringLiteral("тайна");
    ASSERT_TRUE(out.store(ini, &vault));
    waitUntil([&] { return IniFile(ini).readString("IRC", "Password", "?").isEmpty(); });
    ASSERT_TRUE(IniFile(ini).valueExists("IRC", "Password"));
    {
        PasswordVault next(ini, std::make_unique<KeychainSecretStore>("brevlan-irc-test"));
        next.load(5s);
        MainWindowSettings in;
        in.load(ini, &next);
        EXPECT_EQ(in.password, "тайна");
    }

    // The keyring goes away: the next change falls back to Config.ini with
    // one line.
    keyring.stop();
    QSignalSpy failed(&vault, &PasswordVault::failed);
    out.password = QStringLiteral("новая тайна");
    ASSERT_TRUE(out.store(ini, &vault));
    waitUntil([&] { return !failed.isEmpty(); });
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(IniFile(ini).readString("IRC", "Password", {}), scramblePassword("новая тайна"));
}

} // namespace
