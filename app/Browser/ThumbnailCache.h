#pragma once
// The rendered thumbnails of one document's textures, bounded by a byte budget; made by the document's
// model and kept for its lifetime. Callable from any thread. Throws nothing.

#include "RADIdu/Model/Lump.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace texelforge {

class ThumbnailCache {
public:
    // A lump replaced outside the undo history (a reload, or the lumps rebound to a fresh save).
    struct Move {
        radidu::Lump from;
        radidu::Lump to;
    };

    explicit ThumbnailCache(std::int64_t byteLimit);
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    std::int64_t byteLimit() const { return byteLimit_; }
    std::int64_t clock() const;
    std::int64_t cachedBytes() const;

    // Carries each cached thumbnail over to its new lump while the cached level's pixels are unchanged.
    void move(const std::vector<Move>& moves);

private:
    const std::int64_t byteLimit_;
    mutable std::mutex lock_;
    std::int64_t clock_ = 0;
    std::int64_t bytes_ = 0;
};

} // namespace texelforge
