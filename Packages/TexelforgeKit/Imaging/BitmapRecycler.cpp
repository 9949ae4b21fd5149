/*
 * Keeps freed pixel blocks in a mutex-guarded store keyed by exact byte count. image() takes a
 * block from it or mallocs one, and gives QImage a clean-up that hands the block back; the store
 * frees the block instead when keeping it would pass the limit. Images hold the store through a
 * shared pointer, so the store and its kept blocks go with the last of the recycler and its
 * images.
 */
#include "TexelforgeKit/Imaging/BitmapRecycler.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace texelforgekit {

struct BitmapRecycler::Store {
    const std::int64_t limit;
    std::mutex mutex;
    // Blocks are reused only for an identical size; a 4000-byte request never gets a larger block.
    std::unordered_map<std::size_t, std::vector<void*>> kept;
    std::int64_t keptBytes = 0;

    explicit Store(std::int64_t bytes) : limit(bytes) {}
    ~Store() {
        for (auto& [size, blocks] : kept)
            for (void* block : blocks)
                std::free(block);
    }

    void* take(std::size_t size) {
        {
            const std::lock_guard lock(mutex);
            if (const auto found = kept.find(size); found != kept.end() && !found->second.empty()) {
                void* block = found->second.back();
                found->second.pop_back();
                keptBytes -= static_cast<std::int64_t>(size);
                return block;
            }
        }
        // Allocation happens outside the lock, so other threads are not held up by malloc.
        return std::malloc(size);
    }

    void give(void* block, std::size_t size) {
        {
            const std::lock_guard lock(mutex);
            // A block that would push the kept total past the limit is freed: with limit 1000 and
            // 900 kept, a 200-byte block is freed.
            if (keptBytes + static_cast<std::int64_t>(size) <= limit) {
                kept[size].push_back(block);
                keptBytes += static_cast<std::int64_t>(size);
                return;
            }
        }
        std::free(block);
    }
};

// What an image's clean-up needs to hand its memory back, keeping the store alive as long as the image.
struct BitmapRecycler::Return {
    std::shared_ptr<Store> store;
    void* block;
    std::size_t size;

    static void cleanUp(void* info) {
        const auto* returned = static_cast<Return*>(info);
        returned->store->give(returned->block, returned->size);
        delete returned;
    }
};

BitmapRecycler::BitmapRecycler(std::int64_t keptBytes) : store_(std::make_shared<Store>(keptBytes)) {}

BitmapRecycler::~BitmapRecycler() = default;

QImage BitmapRecycler::image(int width, int height, QImage::Format format) {
    if (width < 1 || height < 1) return {};
    // Rows as QImage lays them out itself: 32-bit aligned.
    const auto depth = static_cast<std::int64_t>(QImage::toPixelFormat(format).bitsPerPixel());
    // Example: width 10 at 24 bits is 240 bits, rounded up to 256, so 32 bytes a row.
    const std::int64_t rowBytes = (std::int64_t{width} * depth + 31) / 32 * 4;
    // Rejects images whose byte total would pass INT_MAX, checked by division so the product never
    // overflows first.
    if (rowBytes > INT_MAX / height) return {};
    const auto size = static_cast<std::size_t>(rowBytes * height);
    void* block = store_->take(size);
    if (!block) return {};
    auto* back = new Return{store_, block, size};
    QImage result(static_cast<uchar*>(block), width, height, static_cast<qsizetype>(rowBytes), format,
                  &Return::cleanUp, back);
    // A null image never calls its clean-up.
    if (result.isNull()) Return::cleanUp(back);
    return result;
}

std::int64_t BitmapRecycler::keptBytes() const {
    const std::lock_guard lock(store_->mutex);
    return store_->keptBytes;
}

} // namespace texelforgekit
