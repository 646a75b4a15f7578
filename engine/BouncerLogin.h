// The server password in the form a bouncer (ZNC) takes as its login:
//
//   <user>/<network>:<password>     (user and network not empty)
//
// A bouncer registers a client as soon as its USER line arrives, so a
// "CAP LS" sent after it would come too late for the replay of the
// conversations; and the password is the bouncer's, never one for the
// network's nick service.
#pragma once

#include <string_view>

namespace brevlan {

bool isBouncerLogin(std::string_view password);

} // namespace brevlan
