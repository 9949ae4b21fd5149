#include "Browser/ThumbnailCache.h"

#include "Support/PerformanceLog.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

using radidu::Lump;
using texelforgekit::TextureRendering;

namespace texelforge {

namespace {

// A smaller level is good enough while its larger side has this share of the wanted pixels.
constexpr double levelTolerance = 0.9;

// The memory of thumbnails that went (evicted, or with a closed document's cache), for the next ones: a
// screen of fresh thumbnails would otherwise fault in and clear its pages one by one on the render thread.
// Shared by every document; a screen's worth of 256-pixel thumbnails at most.
texelforgekit::BitmapRecycler& buffers() {
    static texelforgekit::BitmapRecycler recycler(16 << 20);
    return recycler;
}

// Runs `work` on the executor and hands its result to the future. Not QtConcurrent::run: a thread that
// waits for such a future takes the work off the queue and runs it itself, beside the executor.
template <typename T, typename Work> QFuture<T> onExecutor(QThreadPool& executor, Work work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    executor.start([promise, work = std::move(work)]() mutable {
        if constexpr (std::is_void_v<T>)
            work();
        else
            promise->addResult(work());
        promise->finish();
    });
    return future;
}

} // namespace

ThumbnailCache::ThumbnailCache(std::int64_t byteLimit) : byteLimit_(byteLimit) {
    executor_.setObjectName(QStringLiteral("org.texelforge.thumbnails"));
    // One thread: the state needs no lock, and the queue keeps the order requests came in.
    executor_.setMaxThreadCount(1);
}

ThumbnailCache::~ThumbnailCache() {
    closing_ = true;
    executor_.waitForDone();
}

QFuture<ThumbnailCache::Answer> ThumbnailCache::thumbnail(Lump lump, std::int64_t minimumPixels,
                                                          TextureRendering rendering, std::int64_t request,
                                                          CancelToken token) {
    return onExecutor<Answer>(
        executor_,
        [this, lump = std::move(lump), minimumPixels, rendering = std::move(rendering), request,
         token = std::move(token)] { return answer(lump, minimumPixels, rendering, request, token); });
}

void ThumbnailCache::thumbnail(Lump lump, std::int64_t minimumPixels, TextureRendering rendering,
                               std::int64_t request, CancelToken token, QObject* receiver,
                               std::function<void(Answer)> answer) {
    // The watcher belongs to the receiver, so it goes with it and its signal arrives on the receiver's
    // thread.
    auto* watcher = new QFutureWatcher<Answer>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, answer = std::move(answer)] {
        watcher->deleteLater();
        answer(watcher->result());
    });
    watcher->setFuture(
        thumbnail(std::move(lump), minimumPixels, std::move(rendering), request, std::move(token)));
}

QFuture<void> ThumbnailCache::move(std::vector<Move> moves) {
    return onExecutor<void>(executor_, [this, moves = std::move(moves)] { carryOver(moves); });
}

QFuture<bool> ThumbnailCache::contains(radidu::UUID id) {
    return onExecutor<bool>(executor_, [this, id] { return entries_.contains(id); });
}

QFuture<std::int64_t> ThumbnailCache::cachedBytes() {
    return onExecutor<std::int64_t>(executor_, [this] { return bytes_; });
}

QFuture<std::int64_t> ThumbnailCache::clock() {
    return onExecutor<std::int64_t>(executor_, [this] { return clock_; });
}

ThumbnailCache::Answer ThumbnailCache::answer(const Lump& lump, std::int64_t minimumPixels,
                                              const TextureRendering& rendering, std::int64_t request,
                                              const CancelToken& token) {
    const radidu::MipTexture* texture = lump.mipTexture();
    if (!texture) return std::nullopt;
    const radidu::SurfaceKind kind = rendering.profile().classify(lump.facts());
    const std::int64_t level = rendering.previewLevel(*texture, kind, minimumPixels, levelTolerance);
    const radidu::IndexedImage& mip = texture->mips[static_cast<std::size_t>(level)];
    ++clock_;

    const auto found = entries_.find(lump.id());
    if (found != entries_.end()) {
        Entry& entry = found->second;
        // Cheapest first; the pixels compare without a read while the entry holds the texture's own storage.
        const bool hit = entry.level == level && entry.kind == kind &&
                         entry.profileID == rendering.profile().id() && entry.gamma == rendering.gamma() &&
                         entry.decalWAD == rendering.isDecalWAD() && entry.mip == mip &&
                         entry.palette == texture->palette;
        if (hit) {
            PerformanceLog::event("thumb_cache_hit", {{"r", qint64(request)}});
            entry.used = clock_;
            entry.mip = mip;
            entry.palette = texture->palette;
            return entry.image;
        }
    }

    if (token.isCancelled() || closing_) return std::nullopt;

    PerformanceLog::event(
        "thumb_render_begin",
        {{"r", qint64(request)}, {"level", qint64(level)}, {"px", qint64(mip.pixelCount())}});
    PerformanceLog::Interval interval("Render thumbnail");
    std::optional<QImage> image = rendering.image(*texture, kind, level, std::nullopt, &buffers());
    interval.end();
    PerformanceLog::event("thumb_render_end", {{"r", qint64(request)}});
    if (!image) return std::nullopt;

    const std::int64_t cost = static_cast<std::int64_t>(image->bytesPerLine()) * image->height();
    if (found != entries_.end()) bytes_ -= found->second.cost;
    bytes_ += cost;
    entries_.insert_or_assign(lump.id(),
                              Entry{level, kind, rendering.profile().id(), rendering.gamma(),
                                    rendering.isDecalWAD(), mip, texture->palette, *image, cost, clock_});
    if (bytes_ > byteLimit_) evictOldest();
    return image;
}

void ThumbnailCache::evictOldest() {
    std::vector<std::pair<radidu::UUID, std::int64_t>> byAge;
    byAge.reserve(entries_.size());
    for (const auto& [id, entry] : entries_)
        byAge.emplace_back(id, entry.used);
    std::stable_sort(byAge.begin(), byAge.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    // Half at most: the entry just stored has the newest stamp and always stays.
    byAge.resize(byAge.size() / 2);
    // Three quarters of the limit, rounded down, without overflow.
    const std::int64_t target = byteLimit_ / 4 * 3 + byteLimit_ % 4 * 3 / 4;
    for (const auto& [id, used] : byAge) {
        if (bytes_ <= target) break;
        const auto entry = entries_.find(id);
        bytes_ -= entry->second.cost;
        entries_.erase(entry);
    }
}

void ThumbnailCache::carryOver(const std::vector<Move>& moves) {
    for (const auto& [from, to] : moves) {
        const auto found = entries_.find(to.id());
        if (found == entries_.end()) continue;
        const radidu::MipTexture* before = from.mipTexture();
        const radidu::MipTexture* after = to.mipTexture();
        if (!before || !after) continue;
        Entry& entry = found->second;
        const auto level = static_cast<std::size_t>(entry.level);
        if (entry.level < 0 || level >= before->mips.size() || level >= after->mips.size()) continue;
        // The model pairs equal lumps; a pair that differs carries nothing, or the next request would hit
        // with the old picture.
        if (!(entry.mip == before->mips[level]) || !(after->mips[level] == before->mips[level])) continue;
        entry.mip = after->mips[level];
        // A palette edited since the render stays, so the next request renders again.
        if (entry.palette == before->palette && after->palette == before->palette)
            entry.palette = after->palette;
    }
}

} // namespace texelforge
