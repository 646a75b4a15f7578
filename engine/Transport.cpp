/*
 * Builds the progress texts that name a host, and filters outgoing text.
 */
#include "engine/Transport.h"

namespace brevlan {

namespace status {
std::string resolving(std::string_view host) {
    return "Resolving hostname " + std::string(host) + ".";
}
std::string connecting(std::string_view host) {
    return "Connecting to " + std::string(host) + ".";
}
} // namespace status

std::string safeLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    // Dropped bytes leave no gap: "a", CR, LF, "b" becomes "ab".
    for (char c : line)
        if (c != '\r' && c != '\n' && c != '\0')
            out.push_back(c);
    return out;
}

} // namespace brevlan
