#pragma once
// A value behind a lock of its own: read by copying it out, written by replacing it or by a change made
// while the lock is held. Throws what T's copies throw.

#include <mutex>
#include <utility>

namespace texelforge {

template <typename T> class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    T get() const {
        std::lock_guard lock(lock_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(lock_);
        value_ = std::move(value);
    }
    // Takes the value out, leaving a default one.
    T take() {
        std::lock_guard lock(lock_);
        return std::exchange(value_, T{});
    }
    template <typename F> decltype(auto) with(F&& change) {
        std::lock_guard lock(lock_);
        return std::forward<F>(change)(value_);
    }
    template <typename F> decltype(auto) with(F&& read) const {
        std::lock_guard lock(lock_);
        return std::forward<F>(read)(value_);
    }

private:
    mutable std::mutex lock_;
    T value_{};
};

} // namespace texelforge
