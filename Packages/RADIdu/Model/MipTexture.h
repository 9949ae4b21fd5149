#pragma once
// One texture: its mip levels (full size first, each next one half as wide and high, never empty) and
// the palette it carries, if any (Half-Life textures do; Quake and Hexen II textures use the game's).
// Throws nothing.

#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/Palette.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace radidu {

struct MipTexture {
    std::vector<IndexedImage> mips;
    std::optional<Palette> palette;

    // Precondition: mips is not empty.
    explicit MipTexture(std::vector<IndexedImage> mips, std::optional<Palette> palette = std::nullopt);

    std::int64_t width() const { return mips.front().width(); }
    std::int64_t height() const { return mips.front().height(); }

    bool operator==(const MipTexture&) const = default;
    // Level sizes and whether a palette is present: never reads.
    std::size_t hashValue() const;
};

} // namespace radidu

template <> struct std::hash<radidu::MipTexture> {
    std::size_t operator()(const radidu::MipTexture& texture) const { return texture.hashValue(); }
};
