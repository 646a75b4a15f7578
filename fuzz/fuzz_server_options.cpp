// The per-server texts that come from outside: the value of a server's "sts"
// capability, the server field (typed, or from a link) and a fingerprint read
// back from Config.ini. Every parse stays within its ranges, a policy never
// names a port that is not one, and a connection is TLS whenever it goes to
// 6697 or an STS port.
#include "engine/ServerAddress.h"
#include "engine/ServerOptions.h"
#include "engine/StsValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace brevlan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto value = parseStsValue(text)) {
        if (value->port && (*value->port < 1 || *value->port > 65535))
            std::abort();
        if (value->duration && *value->duration < 0)
            std::abort();
        for (const bool secure : {false, true}) {
            const StsAction action = stsAction(*value, secure, 6697, 1'700'000'000);
            if (action.kind == StsAction::Upgrade &&
                (secure || action.port < 1 || action.port > 65535))
                std::abort();
            if (action.kind == StsAction::Store && (!secure || action.expiresAt <= 1'700'000'000))
                std::abort();
        }
    }

    const ServerAddress address = parseServerAddress(text);
    if (address.port < 0 || address.port > 65535 || (address.tls && address.host.empty()))
        std::abort();
    ServerOptions options;
    options.sts = {7000, 2'000'000'000};
    const ConnectionTarget target = connectionTarget(address, options, 6667, 1'800'000'000);
    if (!target.tls || (address.port == 0 && !address.tls && target.port != 7000))
        std::abort();
    const ConnectionTarget plain = connectionTarget(address, ServerOptions{}, 6667, 0);
    if (plain.port == kTlsPort && !plain.tls)
        std::abort();

    const std::string fingerprint = normalFingerprint(text);
    if (!fingerprint.empty() &&
        (fingerprint.size() != 95 || normalFingerprint(fingerprint) != fingerprint))
        std::abort();
    options.trust(text);
    if (options.trustedFingerprints.size() > ServerOptions::kMaxTrusted)
        std::abort();
    return 0;
}
