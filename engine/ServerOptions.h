// The options of one server beyond the general settings: how its connection
// is secured, how the client logs in (SASL), how its text is encoded, which
// certificates the user chose to trust although they failed the checks, and
// the STS policy the server announced. A server without options of its own
// gets the defaults, which connect exactly as a plain windows-1251 client.
#pragma once

#include "engine/BouncerLogin.h"
#include "engine/ServerAddress.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevlan {

// The port suggested when TLS is switched on; a connection to it is TLS.
inline constexpr int kTlsPort = 6697;

enum class SaslMechanism { None, Plain, External };

// How the server's lines are encoded: windows-1251 sent, UTF-8 lines read as
// UTF-8 (the default); UTF-8 sent and read; windows-1251 only.
enum class ServerEncoding { Cp1251, Utf8, Cp1251Only };

// A server's promise to speak TLS on port until expiresAt (seconds since the
// epoch). port 0: no policy.
struct StsPolicy {
    int port = 0;
    std::int64_t expiresAt = 0;

    bool activeAt(std::int64_t now) const { return port > 0 && now < expiresAt; }
    bool operator==(const StsPolicy&) const = default;
};

struct ServerOptions {
    bool tls = false;
    int tlsPort = kTlsPort;
    SaslMechanism sasl = SaslMechanism::None;
    std::string saslAccount;       // empty: the nick
    std::string clientCertificate; // PEM file holding the certificate and its key
    ServerEncoding encoding = ServerEncoding::Cp1251;
    // SHA-256 fingerprints as upper-case hex pairs joined by ":", oldest first.
    std::vector<std::string> trustedFingerprints;
    StsPolicy sts;
    BouncerLogin bouncer;

    // The most fingerprints kept; trusting one more forgets the oldest.
    static constexpr std::size_t kMaxTrusted = 8;

    bool trusts(std::string_view fingerprint) const;
    // Adds the fingerprint (in any letter case, with or without ":").
    void trust(std::string_view fingerprint);

    bool operator==(const ServerOptions&) const = default;
};

// A SHA-256 fingerprint written as upper-case hex pairs joined by ":", from
// hex in any case with or without separators; empty when it is not 32 bytes
// of hex.
std::string normalFingerprint(std::string_view text);

// The names stored and shown for the mechanisms and encodings: "none",
// "PLAIN", "EXTERNAL"; "windows-1251", "UTF-8", "windows-1251-only". A name
// that is none of them gives the default.
std::string_view saslMechanismName(SaslMechanism mechanism);
SaslMechanism saslMechanismFromName(std::string_view name);
std::string_view serverEncodingName(ServerEncoding encoding);
ServerEncoding serverEncodingFromName(std::string_view name);

// Where and how a connection goes: the host, the port, and whether it is TLS.
struct ConnectionTarget {
    std::string host;
    int port = 6667;
    bool tls = false;
    bool bySts = false; // TLS because of the server's STS policy
    bool operator==(const ConnectionTarget&) const = default;
};

// The connection for a server address: an explicit port wins, otherwise the
// TLS port when TLS is asked for (by the options or "ircs://"), otherwise the
// general port. Port 6697 implies TLS. A plain connection to a server whose
// STS policy is active at now goes to the policy's port with TLS.
ConnectionTarget connectionTarget(const ServerAddress& address, const ServerOptions& options,
                                  int generalPort, std::int64_t now);

} // namespace brevlan
