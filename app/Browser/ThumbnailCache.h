#pragma once
// The rendered thumbnails of one document's textures, bounded by a byte budget: each texture is rendered
// once, from the smallest mip level that still fills the wanted size, and answered from the cache while
// what would be drawn is unchanged. Made by the document's model and kept for its lifetime.
//
// Entries, clock and byte count are touched only on the cache's own executor, one thread taking requests
// first come first served, so one document's renders run one after another and never block another's.
// Callers get a future (waiting for it never runs the work elsewhere), or their answer on their own
// thread. Callable from any thread; throws nothing.

#include "Support/CancelToken.h"

#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/UUID.h"

#include <QFuture>
#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QObject;

namespace texelforge {

class ThumbnailCache {
public:
    // A lump replaced outside the undo history (a reload, or the lumps rebound to a fresh save).
    struct Move {
        radidu::Lump from;
        radidu::Lump to;
    };

    using Answer = std::optional<QImage>;

    explicit ThumbnailCache(std::int64_t byteLimit);
    // Waits for the operation under way; requests still queued answer none without rendering.
    ~ThumbnailCache();
    ThumbnailCache(const ThumbnailCache&) = delete;
    ThumbnailCache& operator=(const ThumbnailCache&) = delete;

    // Above it the oldest entries go, down to three quarters of it.
    std::int64_t byteLimit() const { return byteLimit_; }

    // The thumbnail of `lump` for `minimumPixels` along its larger side, drawn with `rendering`. None for a
    // lump that is not a texture, for a request cancelled before it needed a render (a cancelled request
    // that hits is still answered), and when the rendering gives no image. `request` only labels the
    // performance events.
    QFuture<Answer> thumbnail(radidu::Lump lump, std::int64_t minimumPixels,
                              texelforgekit::TextureRendering rendering, std::int64_t request,
                              CancelToken token = {});
    // The same, with `answer` called on `receiver`'s thread, from which this is called; never called once
    // the receiver is gone.
    void thumbnail(radidu::Lump lump, std::int64_t minimumPixels, texelforgekit::TextureRendering rendering,
                   std::int64_t request, CancelToken token, QObject* receiver,
                   std::function<void(Answer)> answer);

    // Carries each cached thumbnail over to its new lump while the cached level's pixels are unchanged.
    QFuture<void> move(std::vector<Move> moves);

    // Looked up on the executor, after everything asked before.
    QFuture<bool> contains(radidu::UUID id);
    QFuture<std::int64_t> cachedBytes();
    // Raised by every request for a texture.
    QFuture<std::int64_t> clock();

private:
    struct Entry {
        std::int64_t level;
        radidu::SurfaceKind kind;
        std::string profileID;
        double gamma;
        bool decalWAD;
        // The level the image was drawn from, and the texture's own palette then.
        radidu::IndexedImage mip;
        std::optional<radidu::Palette> palette;
        QImage image;
        std::int64_t cost;
        std::int64_t used;
    };

    // Executor only.
    Answer answer(const radidu::Lump& lump, std::int64_t minimumPixels,
                  const texelforgekit::TextureRendering& rendering, std::int64_t request,
                  const CancelToken& token);
    void evictOldest();
    void carryOver(const std::vector<Move>& moves);

    const std::int64_t byteLimit_;
    std::unordered_map<radidu::UUID, Entry> entries_;
    std::int64_t clock_ = 0;
    std::int64_t bytes_ = 0;
    std::atomic<bool> closing_ = false;
    // Last, so that it is destroyed first: its destructor waits for the work that uses the fields above.
    QThreadPool executor_;
};

} // namespace texelforge
