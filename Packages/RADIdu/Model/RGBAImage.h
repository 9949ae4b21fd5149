#pragma once
// A plain image of 4 bytes per pixel (red, green, blue, alpha), row after row from the top: what the
// palette draws and what conversion takes in. Throws nothing.

#include "RADIdu/Model/RGB8.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace radidu {

struct RGBAImage {
    using Bytes = std::vector<std::uint8_t>;

    std::int64_t width = 0;
    std::int64_t height = 0;
    // Exactly 4 * width * height bytes.
    Bytes pixels;

    RGBAImage() = default;
    // Precondition: width, height >= 0 and pixels.size() == 4 * width * height.
    RGBAImage(std::int64_t width, std::int64_t height, Bytes pixels);
    // Every pixel the fill colour with the given alpha.
    RGBAImage(std::int64_t width, std::int64_t height, RGB8 fill, std::uint8_t alpha);

    // Some pixel's alpha is below 255.
    bool hasTransparency() const;
    // Some pixel's alpha is below 128.
    bool hasTransparentPixels() const;

    bool operator==(const RGBAImage&) const = default;
    std::size_t hashValue() const;
};

} // namespace radidu

template <> struct std::hash<radidu::RGBAImage> {
    std::size_t operator()(const radidu::RGBAImage& image) const { return image.hashValue(); }
};
