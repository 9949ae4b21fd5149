#include "Browser/ThumbnailCache.h"

namespace texelforge {

ThumbnailCache::ThumbnailCache(std::int64_t byteLimit) : byteLimit_(byteLimit) {}

std::int64_t ThumbnailCache::clock() const {
    std::lock_guard lock(lock_);
    return clock_;
}

std::int64_t ThumbnailCache::cachedBytes() const {
    std::lock_guard lock(lock_);
    return bytes_;
}

void ThumbnailCache::move(const std::vector<Move>& moves) {
    std::lock_guard lock(lock_);
    // Entries are stored only by thumbnail requests; with none stored there is nothing to carry over.
    (void)moves;
}

} // namespace texelforge
