#include "Preview/DecalLayout.h"

#include <algorithm>

namespace texelforge {

namespace {
std::int64_t count(std::int64_t decal, std::int64_t wall, std::int64_t minimum) {
    if (wall < 1) return minimum;
    const std::int64_t covering = std::max<std::int64_t>(minimum, (std::max<std::int64_t>(decal, 0) + wall - 1) / wall);
    // Odd, so that one tile is in the middle: an even count goes up by one.
    return covering | 1;
}
} // namespace

DecalLayout DecalLayout::over(std::int64_t decalWidth, std::int64_t decalHeight, std::int64_t wallWidth,
                              std::int64_t wallHeight, std::int64_t minimum) {
    return {count(decalWidth, wallWidth, minimum), count(decalHeight, wallHeight, minimum), wallWidth, wallHeight};
}

} // namespace texelforge
