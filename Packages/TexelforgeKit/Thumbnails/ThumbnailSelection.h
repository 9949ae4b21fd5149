#pragma once
// Picks the one or four textures that stand for a WAD in its icon, sheet headers and the preview card:
// large square textures first, one of each kind, never skies or non-texture lumps, only the first frame
// of an animation. The choice reads facts only; just the chosen textures are decoded. Throws nothing: a
// texture that fails to decode is left out.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/LumpFacts.h"
#include "RADIdu/Model/TextureDirectory.h"

#include <cstdint>
#include <vector>

namespace texelforgekit {

class ThumbnailSelection {
public:
    ThumbnailSelection() = delete;

    // The number of textures of a grid, and the smallest side of a large square texture.
    static constexpr std::int64_t gridCount = 4;
    static constexpr std::int64_t largeSide = 64;

    // None, one, or gridCount textures, in drawing order.
    static std::vector<radidu::LumpFacts> choose(const std::vector<radidu::LumpFacts>& facts,
                                                 const radidu::GameProfile& profile);
    // The chosen textures decoded; those that are missing or fail to decode are left out, so the result
    // may hold 2 or 3.
    static std::vector<radidu::Lump> lumps(const radidu::TextureDirectory& directory,
                                           const radidu::GameProfile& profile);
    // The same choice among lumps in memory (the first of a repeated id wins).
    static std::vector<radidu::Lump> lumps(const std::vector<radidu::Lump>& lumps,
                                           const radidu::GameProfile& profile);
};

} // namespace texelforgekit
