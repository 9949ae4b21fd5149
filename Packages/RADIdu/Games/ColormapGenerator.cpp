/*
 * Builds the colormap by a brute-force nearest-colour search over the palette. For each level it
 * scales a matched colour's channels, then scans every matched index for the smallest squared
 * distance. Indices at or past the fullbright start skip the search and keep their own index. The
 * table is laid out level by level, 256 entries per level.
 */
#include "RADIdu/Games/ColormapGenerator.h"

#include <algorithm>
#include <array>

namespace radidu {

namespace {

// Value 200 at level 0 gives (200*63+16)>>5 = 12616>>5 = 394, capped to 255; at level 31 it gives
// (200*32+16)>>5 = 6416>>5 = 200, unchanged.
std::int64_t scaledChannel(std::uint8_t value, std::int64_t level) {
    return std::min<std::int64_t>(255, (value * (Colormap::levels - 1 - level) + 16) >> 5);
}

} // namespace

Colormap makeColormap(const Palette& palette, std::optional<std::uint8_t> fullbrightStart) {
    const Palette::Colors colors = palette.readColors("palette");
    // Without a start every colour is matched; with start 224, indices 224 to 255 are never
    // candidates.
    const std::int64_t matched = fullbrightStart ? *fullbrightStart : Palette::colorCount;

    Colormap::Table table{};
    for (std::int64_t level = 0; level < Colormap::levels; ++level) {
        for (std::int64_t c = 0; c < Palette::colorCount; ++c) {
            // Starting at c makes every colour outside the matched range map to itself.
            std::int64_t best = c;
            if (c < matched) {
                const RGB8 colour = colors[static_cast<std::size_t>(c)];
                const std::int64_t r = scaledChannel(colour.r, level);
                const std::int64_t g = scaledChannel(colour.g, level);
                const std::int64_t b = scaledChannel(colour.b, level);
                std::int64_t bestDistance = -1;
                for (std::int64_t k = 0; k < matched; ++k) {
                    const RGB8 candidate = colors[static_cast<std::size_t>(k)];
                    const std::int64_t dr = candidate.r - r, dg = candidate.g - g, db = candidate.b - b;
                    const std::int64_t distance = dr * dr + dg * dg + db * db;
                    // Strictly smaller only: ties stay with the lower index.
                    if (bestDistance < 0 || distance < bestDistance) {
                        bestDistance = distance;
                        best = k;
                    }
                }
            }
            // Row offset level*256: level 2, colour 5 is entry 517.
            table[static_cast<std::size_t>(level * 256 + c)] = static_cast<std::uint8_t>(best);
        }
    }
    return *Colormap::fromData(table);
}

} // namespace radidu
