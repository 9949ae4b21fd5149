#pragma once
// What a liquid's warp frames, or a sky's two layers, depend on: the shown texture (its id and its
// pixels, so that an edit under the same id moves the new pixels), the level, whether it moves at all, the
// offset, the tiling (always off for a sky), the light and the game. A value; throws nothing.

#include "Preview/QuickLookController.h"

#include "RADIdu/Model/LumpPayload.h"
#include "RADIdu/Model/UUID.h"

#include <optional>
#include <string>

namespace texelforge {

struct WarpKey {
    std::optional<radidu::UUID> lump;
    // Compared by content: slices of one file compare without a read.
    std::optional<radidu::LumpPayload> payload;
    int level = 0;
    bool active = false;
    bool offset = false;
    bool tiled = false;
    QuickLookController::LightKey light;
    std::optional<std::string> profileID;

    bool operator==(const WarpKey&) const = default;
};

} // namespace texelforge
