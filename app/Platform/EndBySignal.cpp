/*
 * Puts back the default action, unblocks only this signal and raises it; if the process survives,
 * it exits with 128 plus the signal.
 */
#include "Platform/EndBySignal.h"

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace texelforge {

void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

} // namespace texelforge
