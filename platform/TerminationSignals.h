// The POSIX part of a normal exit: SIGTERM and SIGINT reach the event loop
// through a self-pipe. A Windows build replaces this one file.
// SIGTERM and SIGINT end the program the normal way: the signal handler only
// writes a byte to a pipe, and the event loop reads it and quits, so every
// window is destroyed in order and stores its settings.
#pragma once

class QCoreApplication;

namespace brevlan {

// Installs the handlers; app quits on the first of the two signals.
bool quitOnTerminationSignals(QCoreApplication& app);

// True once one of the two signals has ended the event loop.
bool terminationSignalReceived();

} // namespace brevlan
