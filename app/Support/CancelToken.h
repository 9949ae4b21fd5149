#pragma once
// A flag the waiting side raises when it no longer wants an answer; the worker looks at it where stopping
// is cheap, and the waiting side looks again when the answer arrives. Copies share one flag. Any thread;
// throws nothing.

#include <atomic>
#include <memory>

namespace texelforge {

class CancelToken {
public:
    CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}

    void cancel() const { flag_->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return flag_->load(std::memory_order_relaxed); }

    // The same flag.
    bool operator==(const CancelToken& other) const { return flag_ == other.flag_; }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

} // namespace texelforge
