/*
 * Builds a colormap from raw bytes into a table shared between copies, looks up entries with the
 * light level clamped, and maps light factors to levels. The hash covers the table's contents,
 * matching equality by contents.
 */
#include "RADIdu/Model/Colormap.h"

#include "RADIdu/Binary/Hasher.h"

#include <algorithm>
#include <cmath>

namespace radidu {

std::optional<Colormap> Colormap::fromData(std::span<const std::uint8_t> data) {
    const auto size = static_cast<std::int64_t>(data.size());
    // Any size other than 16384 or 16385 bytes gives no colormap.
    if (size != tableSize && size != tableSize + 1) return std::nullopt;
    auto table = std::make_shared<Table>();
    std::copy_n(data.begin(), tableSize, table->begin());
    return Colormap(std::move(table));
}

std::uint8_t Colormap::index(std::uint8_t paletteIndex, std::int64_t lightLevel) const {
    const std::int64_t l = std::clamp<std::int64_t>(lightLevel, 0, levels - 1);
    // Level-major lookup: index 5 at level 2 reads entry 2 × 256 + 5 = 517.
    return (*table_)[static_cast<std::size_t>(l * 256 + paletteIndex)];
}

std::int64_t Colormap::level(double light) {
    // A NaN would make the conversion below undefined; treat it as no change of light.
    if (std::isnan(light)) return normalLevel;
    if (light <= 0) return levels - 1;
    // Light 1.0 gives (2 - 1) × 32 = 32, the normal level, and 0.5 gives 48. At 0.01, round(63.68)
    // = 64 is clamped to 63.
    const double scaled = std::round((2 - std::min(light, 2.0)) * 32);
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(scaled), 0, levels - 1);
}

std::size_t Colormap::hashValue() const {
    Hasher hasher;
    hasher.combine(*table_);
    return hasher.finalize();
}

} // namespace radidu
