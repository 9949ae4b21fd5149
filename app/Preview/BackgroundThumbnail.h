#pragma once
// The thumbnails of the Background popover's texture list, 28 × 28: drawn from the deepest level still
// wider than 27 pixels (level 0 when none is), without darkening, on WorkQueues::utility(), and handed
// back on the main thread while the receiver lives and the work is wanted. Throws nothing.

#include "Support/CancelToken.h"
#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Model/Lump.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace texelforge {

class DocumentModel;

namespace BackgroundThumbnail {

constexpr int side = 28;

// The level a thumbnail is drawn from.
int level(const radidu::MipTexture& texture);

// Draws the lump of the model off the main thread; `done` gets the image (none when it cannot be drawn)
// on the main thread, unless `receiver` is gone or the token was cancelled: work not yet started then
// draws nothing. Nothing happens for a lump that is no mip texture.
void render(const DocumentModel& model, const radidu::Lump& lump, const CancelToken& token, QObject* receiver,
            std::function<void(std::optional<QImage>)> done);

} // namespace BackgroundThumbnail

} // namespace texelforge
