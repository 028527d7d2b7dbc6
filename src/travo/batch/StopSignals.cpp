/*
 * Installs two kinds of handlers for the same three signals: one notes the signal for the running
 * work to ask about, the other writes a prepared message and exits. Each constructor saves the
 * actions it finds and its destructor puts them back, so objects must go in the reverse order of
 * their making. The saved actions are file globals, one set per kind.
 */
#include "travo/batch/StopSignals.h"

#include "platform/db/Connection.h"

#include <csignal>

#include <signal.h>
#include <unistd.h>

namespace travo::batch {

namespace {

volatile std::sig_atomic_t g_received = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_before[3];

void note(int signal)
{
    // Any noted signal counts: SIGINT after SIGTERM also ends the process. The raised signal is
    // blocked while its own handler runs and takes effect on return.
    if (g_received != 0) {
        // Asked twice: the usual end.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_received = signal;
}

// StopTold's messages, made before any signal: the handler only writes.
const db::Connection *g_connection = nullptr;
std::string g_told[3][2];   // per signal: no transaction open, one open
struct sigaction g_toldBefore[3];

void tell(int signal)
{
    int i = 0;
    for (int k = 0; k < 3; ++k)
        if (kSignals[k] == signal)
            i = k;
    const std::string &text = g_told[i][g_connection && g_connection->inTransaction() ? 1 : 0];
    [[maybe_unused]] const ssize_t n = ::write(2, text.data(), text.size());
    ::_exit(StopSignals::exitCode(signal));
}

} // namespace

StopTold::StopTold(const db::Connection &connection)
{
    for (int i = 0; i < 3; ++i) {
        const std::string stopped = "travo-batch: Proceso detenido por la señal " + StopSignals::name(kSignals[i]);
        g_told[i][0] = stopped + "; no había ninguna transacción abierta\n";
        g_told[i][1] = stopped + "; no se guardó nada de la transacción abierta\n";
    }
    g_connection = &connection;
    struct sigaction a = {};
    a.sa_handler = tell;
    // Blocking all three keeps a second signal from interrupting the message.
    sigemptyset(&a.sa_mask);
    for (int s : kSignals)
        sigaddset(&a.sa_mask, s);
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &a, &g_toldBefore[i]);
}

StopTold::~StopTold()
{
    // The old handlers return before the pointer is cleared, so tell() does not run with a null
    // connection and report no transaction.
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &g_toldBefore[i], nullptr);
    g_connection = nullptr;
}

StopSignals::StopSignals()
{
    g_received = 0;
    struct sigaction a = {};
    a.sa_handler = note;
    sigemptyset(&a.sa_mask);
    // System calls that can be restarted go on after the note instead of failing with EINTR.
    a.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &a, &g_before[i]);
}

StopSignals::~StopSignals()
{
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &g_before[i], nullptr);
}

int StopSignals::received() { return g_received; }

std::string StopSignals::name(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "señal " + std::to_string(signal);
    }
}

} // namespace travo::batch
