#pragma once
// The thumbnails of the Background popover's texture list, 28 × 28: drawn from the deepest level still
// wider than 27 pixels (level 0 when none is), without darkening, on WorkQueues::utility(), and handed
// back on the main thread while the receiver lives. Throws nothing.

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
// on the main thread, unless `receiver` is gone. Nothing happens for a lump that is no mip texture.
void render(const DocumentModel& model, const radidu::Lump& lump, QObject* receiver,
            std::function<void(std::optional<QImage>)> done);

} // namespace BackgroundThumbnail

} // namespace texelforge
