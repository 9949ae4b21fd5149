#pragma once
// The hooks a test installs into code that runs on any thread: set from the test, read as a copy, so that a
// hook is called outside the lock and a test may swap hooks while work is running. Throws what copying the
// hooks throws.

#include <mutex>
#include <utility>

namespace texelforge {

template <typename Hooks> class HookSlot {
public:
    Hooks get() const {
        const std::lock_guard lock(mutex_);
        return hooks_;
    }
    void set(Hooks hooks) {
        const std::lock_guard lock(mutex_);
        hooks_ = std::move(hooks);
    }

private:
    mutable std::mutex mutex_;
    Hooks hooks_;
};

} // namespace texelforge
