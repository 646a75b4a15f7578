// The server password in the form a bouncer (ZNC) takes as its login:
//
//   <user>/<network>:<password>     (user and network not empty)
//   <user>:<password>               (the bouncer's default network)
//
// A bouncer registers a client as soon as its USER line arrives, so a
// "CAP LS" sent after it would come too late for the replay of the
// conversations; and the password is the bouncer's, never one for the
// network's nick service.
#pragma once

#include <string>
#include <string_view>

namespace brevlan {

// Whether a password typed as it stands is a bouncer's login: the first form,
// the one a password field can be told by.
bool isBouncerLogin(std::string_view password);

// The login of a bouncer (ZNC) between the client and the network. With a
// user it replaces the server password and the SASL PLAIN login.
struct BouncerLogin {
    std::string user;    // empty: no bouncer
    std::string network; // the bouncer's network; empty: its default one
    std::string password;

    bool active() const { return !user.empty(); }
    // "user/network", or "user" without a network.
    std::string account() const;
    // The server password: "user/network:password", or "user:password".
    std::string serverPassword() const;

    bool operator==(const BouncerLogin&) const = default;
};

} // namespace brevlan
