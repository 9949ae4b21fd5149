#pragma once
// Makes a game's colormap from its palette, so that the shipped colormaps are our own and can be made
// again at any time. Throws WADError::unreadable when a stored palette can no longer be read.

#include "RADIdu/Model/Colormap.h"
#include "RADIdu/Model/Palette.h"

#include <cstdint>
#include <optional>

namespace radidu {

// Level y (0 brightest ... 63 darkest) maps colour c to the palette index nearest (squared RGB distance,
// ties to the lower index) to c with each channel v scaled to min(255, (v * (63 - y) + 16) >> 5).
// With a fullbright start, only the indices below it are matched, and it and the indices after it map to
// themselves at every level; without one, all 256 colours are scaled and matched.
Colormap makeColormap(const Palette& palette, std::optional<std::uint8_t> fullbrightStart = std::nullopt);

} // namespace radidu
