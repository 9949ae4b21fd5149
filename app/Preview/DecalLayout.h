#pragma once
// How a decal is placed over its wall: odd counts of wall tiles across and down, so that the decal, drawn
// once in the middle, lies on a centre tile and the wall covers it whole, and the wall's level-0 size. A
// value; throws nothing.

#include <cstdint>

namespace texelforge {

struct DecalLayout {
    std::int64_t columns = 1;
    std::int64_t rows = 1;
    std::int64_t wallWidth = 0;
    std::int64_t wallHeight = 0;

    // For a decal of that size over a wall of that size, with at least `minimum` tiles each way.
    static DecalLayout over(std::int64_t decalWidth, std::int64_t decalHeight, std::int64_t wallWidth,
                            std::int64_t wallHeight, std::int64_t minimum);

    bool operator==(const DecalLayout&) const = default;
};

} // namespace texelforge
