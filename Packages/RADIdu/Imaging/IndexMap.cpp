/*
 * Builds the identity map and rewrites an image's pixels through a map in place, returning what
 * withMutablePixels reports.
 */
#include "RADIdu/Imaging/IndexMap.h"

namespace radidu {

IndexMap identityIndexMap() {
    IndexMap map{};
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<std::uint8_t>(i);
    return map;
}

bool reindex(IndexedImage& image, const IndexMap& map) {
    return image.withMutablePixels([&](std::span<std::uint8_t> pixels) {
        for (std::uint8_t& pixel : pixels)
            pixel = map[pixel];
    });
}

} // namespace radidu
