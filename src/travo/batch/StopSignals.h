#pragma once
// While a StopSignals lives, SIGTERM, SIGINT and SIGHUP do not end
// travo-batch at once: the first is noted, and the work that asks
// received() stops at its next step, undoes what it did and says so. A
// second one ends the process as usual, and so does any outside one.

#include <string>

namespace db { class Connection; }

namespace travo::batch {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The signal noted, 0 when none.
    static int received();
    // "SIGTERM", "SIGINT", "SIGHUP".
    static std::string name(int signal);
    // The exit status of a process a signal stopped (128 + the signal).
    static int exitCode(int signal) { return 128 + signal; }
};

// While a StopTold lives, SIGTERM, SIGINT and SIGHUP end travo-batch at
// once, as before, but told first: "Proceso detenido por la señal SIGTERM"
// and whether the connection had a transaction open (never committed, so
// nothing of it is stored), exit 128 + the signal. For the writing
// commands that have no step of their own to stop at; a StopSignals made
// meanwhile takes over until it goes.
class StopTold {
public:
    explicit StopTold(const db::Connection &connection);
    ~StopTold();
    StopTold(const StopTold &) = delete;
    StopTold &operator=(const StopTold &) = delete;
};

} // namespace travo::batch
