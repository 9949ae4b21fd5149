#pragma once
// A 256-entry table from palette index to palette index, and its application to one image: how fullbright
// removal and game conversion rewrite textures. Throws nothing.

#include "RADIdu/Model/IndexedImage.h"

#include <array>
#include <cstdint>

namespace radidu {

using IndexMap = std::array<std::uint8_t, 256>;

// Every index mapped to itself.
IndexMap identityIndexMap();

// Each pixel p of the image becomes map[p]; afterwards the image holds its pixels in memory. False, with
// the image left as it was, when stored pixels cannot be read.
bool reindex(IndexedImage& image, const IndexMap& map);

} // namespace radidu
