/*
 * Hands out byte shares under one mutex: take() queues by ticket and waits on the condition
 * variable until it is served and its share fits, and a lease gives its bytes back when released.
 */
#include "TexelforgeKit/Imaging/DecodeBudget.h"

#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <utility>

namespace texelforgekit {

DecodeBudget::DecodeBudget(std::int64_t capacity) : capacity_(capacity) {
    radidu::precondition(capacity > 0, "a decode budget needs room");
}

DecodeBudget::Lease DecodeBudget::take(std::int64_t bytes) {
    // Negative requests become 0 and oversized ones the capacity, so each fits once nothing else
    // is held.
    bytes = std::clamp<std::int64_t>(bytes, 0, capacity_);
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = nextTicket_++;
    // First come, first served: a large share is not overtaken for good by small ones.
    changed_.wait(lock, [&] { return serving_ == ticket && held_ + bytes <= capacity_; });
    held_ += bytes;
    // Advancing the turn and notifying lets the next ticket check for room at once, without
    // waiting for a release.
    ++serving_;
    lock.unlock();
    changed_.notify_all();
    return Lease(this, bytes);
}

void DecodeBudget::give(std::int64_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    changed_.notify_all();
}

std::int64_t DecodeBudget::held() const {
    const std::lock_guard lock(mutex_);
    return held_;
}

std::int64_t DecodeBudget::waiting() const {
    const std::lock_guard lock(mutex_);
    return static_cast<std::int64_t>(nextTicket_ - serving_);
}

DecodeBudget::Lease::~Lease() {
    release();
}

// The moved-from lease is left empty, so its destructor gives nothing back.
DecodeBudget::Lease::Lease(Lease&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

DecodeBudget::Lease& DecodeBudget::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        release();
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

void DecodeBudget::Lease::release() {
    if (budget_) budget_->give(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

} // namespace texelforgekit
