#pragma once
// The textures of a compiled map of the Quake family.

#include <optional>
#include <string>
#include <string_view>

namespace radidu::MapTextures {

// The compiled-map formats read; the raw values are the texts shown to users.
enum class Format { bsp29, bsp2, bsp2Precursor, bsp30 };

inline std::string_view rawValue(Format format) {
    switch (format) {
    case Format::bsp29: return "BSP 29";
    case Format::bsp2: return "BSP2";
    case Format::bsp2Precursor: return "2PSB";
    case Format::bsp30: return "BSP 30";
    }
    return {};
}

inline std::optional<Format> formatFromRawValue(std::string_view raw) {
    for (Format f : {Format::bsp29, Format::bsp2, Format::bsp2Precursor, Format::bsp30})
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}

} // namespace radidu::MapTextures
