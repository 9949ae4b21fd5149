/*
 * Tracks one tile's thumbnail request. beginThumbnailTask cancels the earlier request and issues a
 * fresh token, finishThumbnailTask accepts an answer only for that token, and prepareForReuse
 * clears all of it for a tile that is reused.
 */
#include "Grid/TextureItem.h"

#include "Support/PerformanceLog.h"

namespace texelforge {

void TextureItem::cancelThumbnailTask() {
    if (thumbnailTask) thumbnailTask->cancel();
    thumbnailTask.reset();
}

void TextureItem::prepareForReuse() {
    cancelThumbnailTask();
    representedID.reset();
    thumbnail = QImage();
}

CancelToken TextureItem::beginThumbnailTask(const radidu::UUID& id, std::int64_t number) {
    cancelThumbnailTask();
    representedID = id;
    request = number;
    thumbnailTask = CancelToken();
    return *thumbnailTask;
}

bool TextureItem::finishThumbnailTask(const CancelToken& token, const radidu::UUID& id, std::int64_t number,
                                      const std::optional<QImage>& answer) {
    // A late answer is dropped here if it belongs to an earlier or cancelled request, or to a
    // texture the tile no longer shows.
    const bool current = !token.isCancelled() && thumbnailTask == token && representedID == id;
    if (!current) {
        PerformanceLog::event("thumb_cancelled", {{"r", qint64(number)}});
        return false;
    }
    thumbnailTask.reset();
    thumbnail = answer.value_or(QImage());
    PerformanceLog::event("thumb_shown", {{"r", qint64(number)}});
    return true;
}

} // namespace texelforge
