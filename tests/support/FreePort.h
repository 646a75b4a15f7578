// Free loopback ports for the servers the tests start.
#pragma once

#include <QtGlobal>

namespace brevlan::test {

// A port on 127.0.0.1 that was free a moment ago (0 when none could be
// found). Another process may take it before the caller binds it, so a
// server that fails to listen tries again with a new one.
quint16 freeLoopbackPort();

} // namespace brevlan::test
