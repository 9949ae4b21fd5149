/*
 * Runs the callback on its own thread once the limit passes, unless the destructor first sets
 * stopping_ under the lock and wakes the wait.
 */
#include "Watchdog.h"

namespace texelforge {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::function<void()> expired) {
    thread_ = std::thread([this, limit, expired = std::move(expired)] {
        {
            std::unique_lock lock(lock_);
            if (stopped_.wait_for(lock, limit, [this] { return stopping_; })) return;
        }
        // Runs outside the lock, so a destructor that comes during the call can still set
        // stopping_ and then waits for the call at join.
        expired();
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    stopped_.notify_all();
    thread_.join();
}

} // namespace texelforge
