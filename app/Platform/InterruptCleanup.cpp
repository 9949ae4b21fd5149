#include "Platform/InterruptCleanup.h"

#include "Platform/EndBySignal.h"
#include "Platform/StagingCleanup.h"

#include <csignal>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace texelforge::InterruptCleanup {

namespace {

// Held by the signal thread from the signal to the end, and by a commit while it takes its step.
std::mutex& steps() {
    static std::mutex lock;
    return lock;
}

// The undos of the work still pending, by their keys; under steps().
std::map<std::uint64_t, std::function<void()>>& undos() {
    static std::map<std::uint64_t, std::function<void()>> pending;
    return pending;
}

std::uint64_t lastKey = 0;

} // namespace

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
        // Never let go: no step is taken once the undos ran.
        steps().lock();
        for (const auto& [key, undo] : undos())
            undo();
        StagingCleanup::removeOwn(folder);
        endBySignal(signal);
    }).detach();
}

Pending::Pending(std::function<void()> undo) {
    const std::lock_guard lock(steps());
    key_ = ++lastKey;
    undos().emplace(key_, std::move(undo));
}

Pending::~Pending() {
    const std::lock_guard lock(steps());
    undos().erase(key_);
}

void Pending::commit(const std::function<void()>& step) {
    const std::lock_guard lock(steps());
    undos().erase(key_);
    step();
}

} // namespace texelforge::InterruptCleanup
