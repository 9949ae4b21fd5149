#include "Platform/InterruptCleanup.h"

#include "Platform/StagingCleanup.h"

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace texelforge::InterruptCleanup {

void install(std::filesystem::path temporaryFolder) {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal);
    // Blocked here, and so in every thread made from now on: only the waiting thread takes them.
    if (::pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    std::thread([signals, folder = std::move(temporaryFolder)] {
        int signal = 0;
        while (::sigwait(&signals, &signal) != 0) {
        }
        StagingCleanup::removeOwn(folder);
        // Ends as the signal would have ended it, for the shell's sake.
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
        ::_exit(128 + signal);
    }).detach();
}

} // namespace texelforge::InterruptCleanup
