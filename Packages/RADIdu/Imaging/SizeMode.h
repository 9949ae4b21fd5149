#pragma once
// How an imported picture's size is fitted to a game's size rules: scaled to the nearest allowed size,
// cropped down to a multiple, or kept as it is. The raw values are the stored identifiers; the cases are
// listed in the order the import sheet offers them. Throws nothing.

#include <array>
#include <optional>
#include <string_view>

namespace radidu {

enum class SizeMode { scaleToNearest, cropToMultiple, keepSize };

inline constexpr std::array<SizeMode, 3> allSizeModes = {SizeMode::scaleToNearest, SizeMode::cropToMultiple,
                                                         SizeMode::keepSize};

inline std::string_view rawValue(SizeMode mode) {
    switch (mode) {
    case SizeMode::scaleToNearest:
        return "scaleToNearest";
    case SizeMode::cropToMultiple:
        return "cropToMultiple";
    case SizeMode::keepSize:
        return "keepSize";
    }
    return {};
}

inline std::optional<SizeMode> sizeModeFromRawValue(std::string_view raw) {
    for (const SizeMode mode : allSizeModes)
        if (rawValue(mode) == raw) return mode;
    return std::nullopt;
}

} // namespace radidu
