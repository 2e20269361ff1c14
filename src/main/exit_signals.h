#pragma once
// SIGINT and SIGTERM end the program the way closing the window does: their
// handler only writes a byte to a pipe, and the event loop, watching the
// pipe's reading end, quits.
#include <initializer_list>

#include "native/result.h"

namespace talvor {

// Installs the handler for `signals` (once per process; later calls return
// the same pipe) and returns the pipe's reading end, non-blocking.
Result<int> exit_signals_install(std::initializer_list<int> signal_numbers);

// The number of the next signal that arrived, or 0 when none is waiting.
int exit_signal_take(int fd);

}  // namespace talvor
