#pragma once
// The pixel census of a mip texture's first level: how many palette indices it uses and how many of its
// pixels glow for the game. Pixels stored in the opened file are read; an unreadable level counts as
// empty. Throws nothing.

#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/MipTexture.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace radidu {

class GameProfile;

struct TextureStatistics {
    std::int64_t colorsUsed = 0;           // distinct palette indices in level 0, 0 to 256
    std::int64_t fullbrightPixelCount = 0; // pixels of level 0 fullbright for the game and kind

    TextureStatistics() = default;
    TextureStatistics(std::int64_t colors, std::int64_t fullbrightPixels)
        : colorsUsed(colors), fullbrightPixelCount(fullbrightPixels) {}
    // `kind` as the caller classified the texture.
    TextureStatistics(const MipTexture& texture, SurfaceKind kind, const GameProfile& profile);

    bool operator==(const TextureStatistics&) const = default;
    std::size_t hashValue() const;
};

} // namespace radidu

template <> struct std::hash<radidu::TextureStatistics> {
    std::size_t operator()(const radidu::TextureStatistics& statistics) const {
        return statistics.hashValue();
    }
};
