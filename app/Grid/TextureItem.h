#pragma once
// What the grid keeps for one shown tile besides its content: the texture it represents, the picture it
// shows and the thumbnail request under way. A request's answer is taken only while that very request is
// still the tile's and was not cancelled; reusing the tile or scrolling it away cancels it. Main thread;
// throws nothing.

#include "Support/CancelToken.h"

#include "RADIdu/Model/UUID.h"

#include <QImage>

#include <cstdint>
#include <optional>

namespace texelforge {

struct TextureItem {
    std::optional<radidu::UUID> representedID;
    // The running request and its number in the performance events.
    std::optional<CancelToken> thumbnailTask;
    std::int64_t request = 0;
    // Null while there is no picture.
    QImage thumbnail;

    // Cancels the running request, if any, and forgets it.
    void cancelThumbnailTask();
    // Cancels and forgets the request, forgets the texture and clears the picture.
    void prepareForReuse();
    // Starts waiting for request number `number` for `id`, cancelling the one before. The returned token
    // goes with the request to the cache.
    CancelToken beginThumbnailTask(const radidu::UUID& id, std::int64_t number);
    // The answer of the request of `token`: shown ("thumb_shown") when it is still the running request,
    // was not cancelled and the tile still represents `id`; dropped otherwise ("thumb_cancelled"). An
    // answer of none clears the picture.
    bool finishThumbnailTask(const CancelToken& token, const radidu::UUID& id, std::int64_t number,
                             const std::optional<QImage>& answer);
};

} // namespace texelforge
