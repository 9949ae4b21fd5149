/*
 * Builds a map that sends each fullbright index of the game and kind to the nearest allowed
 * palette colour, then rewrites every mip level of a copy of the texture through it. Nothing comes
 * back when the kind does not glow, level 0 has no fullbright pixel, or any level cannot be
 * reindexed.
 */
#include "RADIdu/Imaging/FullbrightRemoval.h"

#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Validation/TextureStatistics.h"

namespace radidu {

IndexMap FullbrightRemoval::replacements(const Palette& palette, const GameProfile& profile,
                                         SurfaceKind kind) {
    const auto shared = ColorQuantizer::shared(palette, ColorQuantizer::allowedIndices(profile, false, kind));
    const ColorQuantizer& quantizer = *shared;
    const Palette::Colors colors = palette.colors();
    const auto& linear = ColorSpace::linearTable();
    IndexMap map = identityIndexMap();
    for (std::size_t i = 0; i < map.size(); ++i) {
        // Indices that are not fullbright keep the value set by identityIndexMap.
        if (!profile.isFullbright(static_cast<std::uint8_t>(i), kind)) continue;
        map[i] = quantizer.index(linear[colors[i].r], linear[colors[i].g], linear[colors[i].b]);
    }
    return map;
}

std::optional<MipTexture> FullbrightRemoval::removingFullbrights(const MipTexture& texture, SurfaceKind kind,
                                                                 const GameProfile& profile) {
    if (!profile.fullbrightsGlow(kind)) return std::nullopt;
    if (TextureStatistics(texture, kind, profile).fullbrightPixelCount == 0) return std::nullopt;
    // A texture without a palette of its own is matched against the game's palette.
    const IndexMap map = replacements(texture.palette.value_or(profile.palette()), profile, kind);
    MipTexture result = texture;
    // The rewrite stops at the first unreadable level; only the copy was touched, so the input
    // stays as it was.
    for (IndexedImage& level : result.mips)
        if (!reindex(level, map)) return std::nullopt;
    return result;
}

} // namespace radidu
