// SASL authentication during capability negotiation: the mechanisms the
// program offers and the AUTHENTICATE lines that carry a mechanism's answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brevlan {

// How a connection logs in to its services account with SASL.
enum class SaslLogin : std::uint8_t {
    None,     // no SASL
    Plain,    // account name and password
    External, // the client certificate of the TLS connection
};

// The mechanism's name on the wire: "PLAIN", "EXTERNAL"; empty for None.
std::string_view saslMechanismOf(SaslLogin login);

// Standard base64 with padding.
std::string base64Encode(std::string_view bytes);

// The PLAIN answer before encoding: "account NUL account NUL password" (the
// identity to act as and the one to check are the same account).
std::string plainResponse(std::string_view account, std::string_view password);

// The arguments of the AUTHENTICATE lines that send an answer: its base64
// text in pieces of 400 characters, followed by "+" when the last piece is
// exactly 400 long; an empty answer is the single "+".
std::vector<std::string> authenticatePieces(std::string_view response);

} // namespace brevlan
