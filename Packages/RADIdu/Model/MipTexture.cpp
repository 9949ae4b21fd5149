/*
 * Builds a texture, refusing an empty level list, and hashes it from level sizes and palette
 * presence only, so hashing never reads pixels.
 */
#include "RADIdu/Model/MipTexture.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Model/Precondition.h"

namespace radidu {

MipTexture::MipTexture(std::vector<IndexedImage> mips_, std::optional<Palette> palette_)
    : mips(std::move(mips_)), palette(std::move(palette_)) {
    // width() and height() read mips.front(), so an empty list is refused here.
    precondition(!mips.empty(), "a texture has at least one level");
}

std::size_t MipTexture::hashValue() const {
    Hasher hasher;
    hasher.combine(static_cast<std::int64_t>(mips.size()));
    for (const auto& level : mips) {
        hasher.combine(level.width());
        hasher.combine(level.height());
    }
    hasher.combine(palette.has_value());
    if (palette) hasher.combine(Palette::colorCount);
    return hasher.finalize();
}

} // namespace radidu
