/*
 * Builds a 256-slot histogram of level 0's palette indices. It then walks the histogram once to
 * count the indices in use and to sum the pixels of those indices the profile calls fullbright for
 * the kind. hashValue mixes the two results in field order.
 */
#include "RADIdu/Validation/TextureStatistics.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Games/GameProfile.h"

#include <array>

namespace radidu {

// Takes front() of mips, so the texture must have at least one level.
TextureStatistics::TextureStatistics(const MipTexture& texture, SurfaceKind kind,
                                     const GameProfile& profile) {
    // One slot for each possible uint8_t index, so counting needs no bounds check.
    std::array<std::int64_t, 256> counts{};
    // A failed read of stored pixels leaves every count at 0; the caller hears of the file elsewhere.
    texture.mips.front().withPixels([&](std::span<const std::uint8_t> pixels) {
        for (const std::uint8_t index : pixels)
            ++counts[index];
    });
    // The profile is asked once per used index, not once per pixel. For example, 4096 pixels over
    // 3 indices, one of them fullbright with 100 pixels, gives 3 and 100.
    for (std::size_t index = 0; index < counts.size(); ++index) {
        if (counts[index] == 0) continue;
        ++colorsUsed;
        if (profile.isFullbright(static_cast<std::uint8_t>(index), kind))
            fullbrightPixelCount += counts[index];
    }
}

std::size_t TextureStatistics::hashValue() const {
    Hasher hasher;
    hasher.combine(colorsUsed);
    hasher.combine(fullbrightPixelCount);
    return hasher.finalize();
}

} // namespace radidu
