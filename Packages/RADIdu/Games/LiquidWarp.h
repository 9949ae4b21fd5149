#pragma once
// How a game's liquids ripple, and the picture of one moment of it made from a texture's palette indices.
// Throws nothing; unreadable pixels count as index 0.

#include "RADIdu/Model/IndexedImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace radidu {

struct LiquidWarp {
    // The largest displacement, as a fraction of the texture's width (sideways) or height (up and down).
    double amplitude;
    // How many sine periods fit across one texture.
    double wavesPerTexture;
    // How fast the waves move, in radians of phase per second.
    double speed;

    // The liquid at `time` seconds: the texture repeated tiles x tiles times, each texel enlarged to
    // scale x scale pixels. An empty image, or a scale or tile count below 1, gives the image itself.
    // Precondition: the result's size fits 64 bits.
    IndexedImage warp(const IndexedImage& image, double time, std::int64_t scale, std::int64_t tiles) const;
    // The same picture with each index written as its colour: rows of `out` are `stride` colours apart and
    // must hold the warped size (warpedSize). False, writing nothing, when there is nothing to draw or a row
    // is too short. Rows are warped in bands over the shared pool (parallelFor).
    bool warp(const IndexedImage& image, double time, std::int64_t scale, std::int64_t tiles,
              const std::array<std::uint32_t, 256>& colors, std::uint32_t* out, std::int64_t stride) const;
    // Width and height of the warp; none for an empty image, a scale or tile count below 1.
    // Precondition: the size fits 64 bits.
    static std::optional<std::pair<std::int64_t, std::int64_t>> warpedSize(const IndexedImage& image,
                                                                           std::int64_t scale, std::int64_t tiles);

    // The largest whole enlargement, 1 to 8, at which `tiles` repetitions of the image fit in maxSide pixels.
    static std::int64_t scale(const IndexedImage& image, std::int64_t tiles, std::int64_t maxSide);

    bool operator==(const LiquidWarp&) const = default;
    std::size_t hashValue() const;

private:
    template <typename Pixel, typename Color>
    void warpInto(const IndexedImage& image, double time, std::int64_t scale, std::int64_t tiles, Pixel* out,
                  std::int64_t stride, Color color) const;
};

} // namespace radidu

template <> struct std::hash<radidu::LiquidWarp> {
    std::size_t operator()(const radidu::LiquidWarp& warp) const { return warp.hashValue(); }
};
