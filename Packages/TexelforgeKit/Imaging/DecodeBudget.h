#pragma once
// A share of memory that decodes running at once take from, estimated beforehand from the sizes pictures
// declare: a decode waits until its share is free, in the order the decodes asked. A share larger than the
// whole budget is cut to it, so such a picture still decodes, alone. Any thread; throws nothing.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace texelforgekit {

class DecodeBudget {
public:
    // A share held until the lease goes.
    class Lease {
    public:
        Lease() = default;
        ~Lease();
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::int64_t bytes() const { return bytes_; }

    private:
        friend class DecodeBudget;
        Lease(DecodeBudget* budget, std::int64_t bytes) : budget_(budget), bytes_(bytes) {}
        void release();

        DecodeBudget* budget_ = nullptr;
        std::int64_t bytes_ = 0;
    };

    // Precondition: capacity > 0.
    explicit DecodeBudget(std::int64_t capacity);
    DecodeBudget(const DecodeBudget&) = delete;
    DecodeBudget& operator=(const DecodeBudget&) = delete;

    std::int64_t capacity() const { return capacity_; }

    // Waits for `bytes` (at least 0, at most the capacity) after everyone who asked before.
    Lease take(std::int64_t bytes);

    // The bytes held now, and how many are waiting for theirs.
    std::int64_t held() const;
    std::int64_t waiting() const;

private:
    void give(std::int64_t bytes);

    const std::int64_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t held_ = 0;
    // Tickets in the order of asking: the next one handed out, and the one whose turn it is.
    std::uint64_t nextTicket_ = 0;
    std::uint64_t serving_ = 0;
};

} // namespace texelforgekit
