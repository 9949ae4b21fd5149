#pragma once
// Rewrites a texture so that every pixel the game would draw at full brightness takes the perceptually
// nearest colour that does not glow, in every mip level, leaving every other pixel as it is. Pure and safe
// on any thread. Throws nothing.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Imaging/IndexMap.h"
#include "RADIdu/Model/MipTexture.h"
#include "RADIdu/Model/Palette.h"

#include <optional>

namespace radidu {

struct FullbrightRemoval {
    FullbrightRemoval() = delete;

    // The texture without fullbright pixels; nothing when there is nothing to do (a liquid or sky, no
    // fullbright pixel in level 0) or some level cannot be read. Its palette (own or none) is kept.
    static std::optional<MipTexture> removingFullbrights(const MipTexture& texture, SurfaceKind kind,
                                                         const GameProfile& profile);

    // Each fullbright index of the game and kind maps to the nearest allowed colour of the palette; every
    // other index to itself. An unreadable palette matches as all black.
    static IndexMap replacements(const Palette& palette, const GameProfile& profile, SurfaceKind kind);
};

} // namespace radidu
