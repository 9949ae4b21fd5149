/*
 * Builds and inspects 4-byte-per-pixel images. Both constructors size or check the pixel buffer
 * through one overflow-guarded byte count. The two alpha queries differ only in the threshold they
 * pass to one scan of every fourth byte. The hash covers the size as well as the pixels.
 */
#include "RADIdu/Model/RGBAImage.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Model/Precondition.h"

#include <limits>

namespace radidu {

namespace {

std::size_t byteCountFor(std::int64_t width, std::int64_t height) {
    // Dividing the largest int64 by 4 and by width bounds height so that 4 * width * height cannot
    // overflow: width 2^31 allows height up to 2^30 - 1, so height 2^30 stops here. A zero width
    // skips the division, and either side zero gives zero bytes.
    precondition(width >= 0 && height >= 0 &&
                     (width == 0 || height <= std::numeric_limits<std::int64_t>::max() / 4 / width),
                 "RGBA image size must be positive and fit 64 bits");
    return static_cast<std::size_t>(4 * width * height);
}

bool anyAlphaBelow(const RGBAImage::Bytes& pixels, std::uint8_t limit) {
    // Alpha is byte 3 of each pixel. An empty buffer has no alpha byte and gives false.
    for (std::size_t at = 3; at < pixels.size(); at += 4) {
        if (pixels[at] < limit) return true;
    }
    return false;
}

} // namespace

RGBAImage::RGBAImage(std::int64_t width_, std::int64_t height_, Bytes pixels_)
    : width(width_), height(height_), pixels(std::move(pixels_)) {
    precondition(pixels.size() == byteCountFor(width, height),
                 "RGBA pixels must be 4 * width * height bytes");
}

RGBAImage::RGBAImage(std::int64_t width_, std::int64_t height_, RGB8 fill, std::uint8_t alpha)
    : width(width_), height(height_), pixels(byteCountFor(width_, height_)) {
    for (std::size_t at = 0; at < pixels.size(); at += 4) {
        pixels[at] = fill.r;
        pixels[at + 1] = fill.g;
        pixels[at + 2] = fill.b;
        pixels[at + 3] = alpha;
    }
}

// Any alpha short of fully opaque counts.
bool RGBAImage::hasTransparency() const {
    return anyAlphaBelow(pixels, 255);
}

// Only alphas under half count, so an alpha of 200 is transparency but not a transparent pixel.
bool RGBAImage::hasTransparentPixels() const {
    return anyAlphaBelow(pixels, 128);
}

// Width and height go in with the bytes, so a 2x1 and a 1x2 image with the same 8 bytes hash
// apart.
std::size_t RGBAImage::hashValue() const {
    Hasher hasher;
    hasher.combine(width);
    hasher.combine(height);
    hasher.combine(pixels);
    return hasher.finalize();
}

} // namespace radidu
