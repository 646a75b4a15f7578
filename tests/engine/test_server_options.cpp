// Per-server options: the server field's forms, where a connection goes and
// whether it is TLS, the STS value and what a connection does with it, the
// trusted fingerprints, and a bouncer's login.
#include "engine/ServerAddress.h"
#include "engine/ServerOptions.h"
#include "engine/StsValue.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace brevlan;

namespace {

// Port 0 in the result means that the field named none, and the flag is set only by the ircs
// scheme. The scheme is matched in any case, and a path such as "/#room" is dropped.
TEST(ServerAddress, FormsOfTheServerField) {
    struct Row {
        const char* text;
        ServerAddress expected;
    };
    // A bare "::1" has several colons and is read as an address without a port; brackets are what
    // allow "[::1]:6697". A port must be plain digits from 1 to 65535, so 0, 70000 and "+7" leave
    // the whole text as the host.
    const Row rows[] = {
        {"irc.example.net", {"irc.example.net", 0, false}},
        {"  irc.example.net ", {"irc.example.net", 0, false}},
        {"irc.example.net:7000", {"irc.example.net", 7000, false}},
        {"ircs://irc.example.net", {"irc.example.net", 0, true}},
        {"IRCS://irc.example.net:7070/#room", {"irc.example.net", 7070, true}},
        {"irc://irc.example.net:6668", {"irc.example.net", 6668, false}},
        {"127.0.0.1", {"127.0.0.1", 0, false}},
        {"::1", {"::1", 0, false}},
        {"[::1]:6697", {"::1", 6697, false}},
        {"ircs://[2001:db8::1]", {"2001:db8::1", 0, true}},
        // Text that does not fit stays whole, for the resolver to refuse.
        {"irc.example.net:0", {"irc.example.net:0", 0, false}},
        {"irc.example.net:70000", {"irc.example.net:70000", 0, false}},
        {"irc.example.net:+7", {"irc.example.net:+7", 0, false}},
        {"irc.example.net:", {"irc.example.net:", 0, false}},
        {"ircs://", {"ircs://", 0, false}},
        {"[::1", {"[::1", 0, false}},
        {"", {"", 0, false}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parseServerAddress(row.text), row.expected) << row.text;
}

// A port in the field wins over the server's TLS port, which wins over the general port: with
// tlsPort 7000, ":7002" still connects to 7002. Port 6697 means TLS wherever it comes from, and
// ircs without a port gives 6697.
TEST(ServerOptions, ConnectionTargets) {
    constexpr std::int64_t now = 1'000'000;
    ServerOptions none;
    ServerOptions tls;
    tls.tls = true;
    tls.tlsPort = 7000;
    ServerOptions sts;
    // A policy is a port and the time it ends, here ten seconds ahead.
    sts.sts = {6699, now + 10};
    ServerOptions stsExpired;
    // Ending exactly now counts as expired, so the connection falls back to the plain general
    // port.
    stsExpired.sts = {6699, now};
    ServerOptions tlsAndSts = sts;
    tlsAndSts.tls = true;
    struct Row {
        const char* text;
        // A reference, so the option objects above must outlive the table.
        const ServerOptions& options;
        int generalPort;
        // Host, port, whether TLS is used, and whether it was the STS policy that decided so.
        ConnectionTarget expected;
    };
    const Row rows[] = {
        // Without options of its own a server connects as it always did.
        {"irc.example.net", none, 6667, {"irc.example.net", 6667, false, false}},
        {"irc.example.net", none, 6697, {"irc.example.net", 6697, true, false}},
        {"irc.example.net:6697", none, 6667, {"irc.example.net", 6697, true, false}},
        {"ircs://irc.example.net", none, 6667, {"irc.example.net", 6697, true, false}},
        {"ircs://irc.example.net:7001", none, 6667, {"irc.example.net", 7001, true, false}},
        {"irc.example.net", tls, 6667, {"irc.example.net", 7000, true, false}},
        {"irc.example.net:7002", tls, 6667, {"irc.example.net", 7002, true, false}},
        {"irc.example.net", sts, 6667, {"irc.example.net", 6699, true, true}},
        {"irc.example.net", stsExpired, 6667, {"irc.example.net", 6667, false, false}},
        // A TLS connection the user chose keeps its port under a policy.
        {"irc.example.net:7003", tlsAndSts, 6667, {"irc.example.net", 7003, true, false}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(connectionTarget(parseServerAddress(row.text), row.options, row.generalPort, now),
                  row.expected)
            << row.text << " general port " << row.generalPort;
}

// The value is a comma-separated list of keys. Unknown keys and empty items are skipped, and the
// first of two equal keys counts. A port must be 1 to 65535 and a duration plain digits that fit
// the type; a bad one spoils the whole value.
TEST(StsValue, Parsing) {
    struct Row {
        const char* value;
        // The outer optional tells a malformed value from a valid one that names nothing: "port=0"
        // gives nullopt, while "" gives an empty StsValue.
        std::optional<StsValue> expected;
    };
    const Row rows[] = {
        {"port=6697", StsValue{6697, std::nullopt}},
        {"duration=2592000", StsValue{std::nullopt, 2592000}},
        {"duration=300,port=6697,preload", StsValue{6697, 300}},
        {"preload,port=6697", StsValue{6697, std::nullopt}},
        {"duration=0", StsValue{std::nullopt, 0}},
        {"port=6697,port=7000", StsValue{6697, std::nullopt}},
        {"", StsValue{}},
        {"unknown=x,,", StsValue{}},
        {"port=0", std::nullopt},
        {"port=65536", std::nullopt},
        {"port=", std::nullopt},
        {"port", std::nullopt},
        {"port=66a", std::nullopt},
        {"duration=-5", std::nullopt},
        {"duration=+5", std::nullopt},
        {"duration=99999999999999999999999", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(parseStsValue(row.value), row.expected) << row.value;
}

// A plain connection looks only at the port and a TLS one only at the duration. Without the part
// it needs, each gets the default StsAction.
TEST(StsValue, WhatAConnectionDoesWithIt) {
    constexpr std::int64_t now = 5000;
    struct Row {
        StsValue value;
        bool secure;
        StsAction expected;
    };
    // The TLS rows store 7000, the port in use, even when the value names 6697. The end time is
    // 5000 + 100 = 5100. A duration of 0 removes the policy, and INT64_MAX is held at the maximum
    // because adding the present time would overflow.
    const Row rows[] = {
        // A plain connection upgrades, whatever duration it was told.
        {{6697, std::nullopt}, false, {StsAction::Upgrade, 6697, 0}},
        {{6697, 100}, false, {StsAction::Upgrade, 6697, 0}},
        {{std::nullopt, 100}, false, {}},
        // A TLS connection keeps the policy for its own port.
        {{std::nullopt, 100}, true, {StsAction::Store, 7000, now + 100}},
        {{6697, 100}, true, {StsAction::Store, 7000, now + 100}},
        {{std::nullopt, 0}, true, {StsAction::Remove, 7000, 0}},
        {{6697, std::nullopt}, true, {}},
        {{std::nullopt, INT64_MAX}, true, {StsAction::Store, 7000, INT64_MAX}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(stsAction(row.value, row.secure, 7000, now), row.expected)
            << "secure " << row.secure;
}

TEST(ServerOptions, TrustedFingerprints) {
    // Thirty-one ":00" groups, which with the leading "AB" make the 32 bytes of a fingerprint in
    // normal form.
    std::string zeros;
    for (int i = 1; i < 32; ++i)
        zeros += ":00";
    // Bare digits and colon-separated pairs both come out as upper-case pairs with colons. A wrong
    // length or a digit that is not hex gives an empty string.
    EXPECT_EQ(normalFingerprint("ab" + std::string(62, '0')), "AB" + zeros);
    EXPECT_EQ(normalFingerprint("Ab" + zeros), "AB" + zeros);
    EXPECT_EQ(normalFingerprint("AB:CD"), "");
    EXPECT_EQ(normalFingerprint(std::string(64, 'g')), "");

    auto fingerprint = [](int n) {
        // Room for 64 digits and the closing NUL; %064x pads the number with zeros to a
        // full-length fingerprint.
        char hex[65];
        std::snprintf(hex, sizeof hex, "%064x", n);
        return std::string(hex);
    };
    ServerOptions options;
    options.trust(fingerprint(1));
    EXPECT_TRUE(options.trusts(normalFingerprint(fingerprint(1))));
    EXPECT_TRUE(options.trusts(fingerprint(1)));
    EXPECT_FALSE(options.trusts(fingerprint(2)));
    // The same fingerprint in its other spelling adds no second entry, since both are compared in
    // normal form.
    options.trust(normalFingerprint(fingerprint(1)));
    EXPECT_EQ(options.trustedFingerprints.size(), 1u);
    // Text that has no normal form is ignored and takes up no place in the list.
    options.trust("not a fingerprint");
    EXPECT_EQ(options.trustedFingerprints.size(), 1u);
    // The oldest goes when more than the limit are trusted.
    for (int n = 2; n <= int(ServerOptions::kMaxTrusted) + 1; ++n)
        options.trust(fingerprint(n));
    // One more than kMaxTrusted have been trusted by now, so just the first is gone and the second
    // is still there.
    EXPECT_FALSE(options.trusts(fingerprint(1)));
    EXPECT_TRUE(options.trusts(fingerprint(2)));
    EXPECT_TRUE(options.trusts(fingerprint(int(ServerOptions::kMaxTrusted) + 1)));
}

TEST(ServerOptions, NamesOfMechanismsAndEncodings) {
    // Each name must lead back to its own value, or a choice written out by name would be read
    // back as another.
    for (SaslMechanism m : {SaslMechanism::None, SaslMechanism::Plain, SaslMechanism::External})
        EXPECT_EQ(saslMechanismFromName(saslMechanismName(m)), m);
    for (ServerEncoding e :
         {ServerEncoding::Cp1251, ServerEncoding::Utf8, ServerEncoding::Cp1251Only})
        EXPECT_EQ(serverEncodingFromName(serverEncodingName(e)), e);
    EXPECT_EQ(saslMechanismFromName("plain"), SaslMechanism::Plain);
    // Unknown names do not fail but fall back: to None for a mechanism and to Cp1251 for an
    // encoding.
    EXPECT_EQ(saslMechanismFromName("SCRAM"), SaslMechanism::None);
    EXPECT_EQ(serverEncodingFromName("utf-8"), ServerEncoding::Utf8);
    EXPECT_EQ(serverEncodingFromName("koi8-r"), ServerEncoding::Cp1251);
}

// The account is the user, then "/" and the network if there is one; the server password adds ":"
// and the password. The colon stays when the password is empty, as in "alice/oftc:", but the slash
// goes when the network is empty.
TEST(BouncerLogin, TheServerPasswordAndTheAccount) {
    struct Row {
        BouncerLogin login;
        bool active;
        const char* account;
        const char* serverPassword;
    };
    const Row rows[] = {
        {{"alice", "libera", "zncpw"}, true, "alice/libera", "alice/libera:zncpw"},
        {{"alice", "", "zncpw"}, true, "alice", "alice:zncpw"},
        {{"alice", "oftc", ""}, true, "alice/oftc", "alice/oftc:"},
        // A password holding the separators goes as it stands: ZNC splits at
        // the first ":".
        {{"alice", "libera", "a:b/c d"}, true, "alice/libera", "alice/libera:a:b/c d"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serverPassword);
        EXPECT_EQ(row.login.active(), row.active);
        EXPECT_EQ(row.login.account(), row.account);
        EXPECT_EQ(row.login.serverPassword(), row.serverPassword);
    }
    // Without a user there is no bouncer, whatever else is filled in.
    EXPECT_FALSE((BouncerLogin{"", "libera", "zncpw"}.active()));
}

} // namespace
