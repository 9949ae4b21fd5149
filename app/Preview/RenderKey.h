#pragma once
// What the preview's still images depend on: the shown lump and every frame of its animation, the mip
// level, the half offset and fullbright view where allowed, the light, the game, the wall behind and how
// far it is repeated. Lumps compare by content, so any edit of a shown lump makes another key. Made on
// the main thread from the controller (QuickLookRenderer::renderKey). A value; throws nothing.

#include "Preview/QuickLookController.h"

#include "TexelforgeKit/Rendering/Lighting.h"

#include "RADIdu/Model/Lump.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace texelforge {

struct RenderKey {
    std::vector<radidu::Lump> lumps;
    int level = 0;
    bool offset = false;
    bool darkened = false;
    QuickLookController::LightKey light;
    std::optional<std::string> profileID;
    std::optional<radidu::Lump> background;
    // The wall's game and file name ("quake walls.wad"), whether or not it is shown.
    std::optional<std::string> backgroundGame;
    // Columns and rows of the texture.
    std::array<std::int64_t, 2> tiles{1, 1};
    // Columns and rows of wall tiles under a decal.
    std::optional<std::array<std::int64_t, 2>> walls;
    std::optional<texelforgekit::Lighting> floorLight;

    bool operator==(const RenderKey&) const = default;
};

} // namespace texelforge
