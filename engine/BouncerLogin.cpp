#include "engine/BouncerLogin.h"

namespace brevlan {

bool isBouncerLogin(std::string_view password) {
    const std::size_t colon = password.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view account = password.substr(0, colon);
    const std::size_t slash = account.find('/');
    return slash != std::string_view::npos && slash > 0 && slash + 1 < account.size() &&
           account.find(' ') == std::string_view::npos;
}

std::string BouncerLogin::account() const {
    return network.empty() ? user : user + '/' + network;
}

std::string BouncerLogin::serverPassword() const {
    return account() + ':' + password;
}

} // namespace brevlan
