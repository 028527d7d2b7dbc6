#include "travo/batch/StopSignals.h"

#include <csignal>

#include <signal.h>

namespace travo::batch {

namespace {

volatile std::sig_atomic_t g_received = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_before[3];

void note(int signal)
{
    if (g_received != 0) {
        // Asked twice: the usual end.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_received = signal;
}

} // namespace

StopSignals::StopSignals()
{
    g_received = 0;
    struct sigaction a = {};
    a.sa_handler = note;
    sigemptyset(&a.sa_mask);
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
