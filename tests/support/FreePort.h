// Free loopback ports for the servers the tests start, and the end of such
// a server's process.
#pragma once

#include <QtGlobal>

class QProcess;

namespace brevlan::test {

// A port on 127.0.0.1 that was free a moment ago (0 when none could be
// found). Another process may take it before the caller binds it, so a
// server that fails to listen tries again with a new one.
quint16 freeLoopbackPort();

// Asks a server process to end (SIGTERM) and kills it when it has not ended
// within graceMs.
void endServerProcess(QProcess& process, int graceMs = 3000);

} // namespace brevlan::test
