/*
 * Turns a login choice and its credentials into the text that goes on the wire. plainResponse
 * joins the credentials into one answer; authenticatePieces encodes an answer with base64Encode
 * and cuts the result to line size. The functions share no state.
 */
#include "engine/Sasl.h"

namespace brevlan {

std::string_view saslMechanismOf(SaslLogin login) {
    switch (login) {
    case SaslLogin::Plain:
        return "PLAIN";
    case SaslLogin::External:
        return "EXTERNAL";
    case SaslLogin::None:
        break;
    }
    return {};
}

std::string base64Encode(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes becomes four characters: 4 bytes reserve (4 + 2) / 3 * 4
    // = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char keep a byte above 127 from being sign-extended, which would
        // push v >> 18 past the alphabet.
        const unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16 |
                           unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           unsigned(static_cast<unsigned char>(bytes[i + 2]));
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left > 0) {
        // One leftover byte gives two characters and two "=", two give three and one: "M" becomes
        // "TQ==", "Ma" becomes "TWE=".
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (left == 2)
            v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string plainResponse(std::string_view account, std::string_view password) {
    std::string out;
    out.reserve(account.size() * 2 + password.size() + 2);
    out.append(account);
    // Appended as a character, since the literal "\0" would count as an empty string and add
    // nothing.
    out += '\0';
    out.append(account);
    out += '\0';
    out.append(password);
    return out;
}

std::vector<std::string> authenticatePieces(std::string_view response) {
    constexpr std::size_t kPiece = 400;
    const std::string encoded = base64Encode(response);
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < encoded.size(); at += kPiece)
        pieces.push_back(encoded.substr(at, kPiece));
    // 300 bytes encode to exactly 400 characters, giving that piece and "+". An empty answer skips
    // the loop, and 0 % 400 == 0 still adds the "+".
    if (encoded.size() % kPiece == 0)
        pieces.emplace_back("+");
    return pieces;
}

} // namespace brevlan
