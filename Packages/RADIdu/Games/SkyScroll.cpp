/*
 * Splits a sky texture into two layers and draws them scrolled over one another at a given time.
 * layers cuts each row into a left half (front) and the columns after it (back). offsets turns a
 * time into each layer's fractional shift using the per-second speeds. composite enlarges both
 * layers by an integer scale, shifts each diagonally by its offset, and lets the back layer show
 * wherever the front holds frontTransparentIndex. hashValue hashes the same three fields that
 * operator== compares.
 */
#include "RADIdu/Games/SkyScroll.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace radidu {

namespace {

// Equal values must hash alike, and 0.0 == -0.0.
std::int64_t hashBits(double value) {
    return std::bit_cast<std::int64_t>(value == 0 ? 0.0 : value);
}

// The fractional part, taken upwards for negative values so that it lies in [0, 1).
double fraction(double value) {
    // Infinite or NaN times give no shift, not a NaN offset.
    if (!std::isfinite(value)) return 0;
    double result = value - std::trunc(value);
    // Example: -0.25 truncates to -0, leaving -0.25, and adding 1 gives 0.75, the same phase as
    // 0.75.
    if (result < 0) result += 1;
    // A tiny negative value rounds up to exactly 1 above.
    return result < 1 ? result : 0;
}

} // namespace

SkyScroll::Layers SkyScroll::layers(const IndexedImage& image) {
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    // An image 0 wide has no column to give; its layers are as empty as it is.
    const std::int64_t half = width == 0 ? 0 : width < 4 ? 1 : width / 2;
    const IndexedImage::Bytes source = image.drawablePixels();
    IndexedImage::Bytes front(static_cast<std::size_t>(half * height));
    IndexedImage::Bytes back(front.size());
    std::size_t at = 0;
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t row = y * width;
        for (std::int64_t x = 0; x < half; ++x, ++at) {
            front[at] = source[static_cast<std::size_t>(row + x)];
            // The clamp matters only at width 1, where half + x would be column 1; both layers
            // then take column 0.
            back[at] = source[static_cast<std::size_t>(row + std::min(half + x, width - 1))];
        }
    }
    return Layers{IndexedImage(half, height, std::move(front)), IndexedImage(half, height, std::move(back))};
}

SkyScroll::Offsets SkyScroll::offsets(double time) const {
    return Offsets{fraction(time * frontSpeed), fraction(time * backSpeed)};
}

IndexedImage SkyScroll::composite(const IndexedImage& image, double time, std::int64_t scale) const {
    Layers split = layers(image);
    const std::int64_t width = split.front.width();
    const std::int64_t height = split.front.height();
    // An empty layer or a scale below 1 returns the unscaled front layer rather than dividing by a
    // zero size below.
    if (width < 1 || height < 1 || scale < 1) return split.front;

    std::int64_t outWidth = 0, outHeight = 0, outCount = 0;
    // The GCC/Clang overflow builtins check each product, so the precondition stops the process
    // instead of allocating a wrapped size.
    const bool fits = !__builtin_mul_overflow(width, scale, &outWidth) &&
                      !__builtin_mul_overflow(height, scale, &outHeight) &&
                      !__builtin_mul_overflow(outWidth, outHeight, &outCount);
    precondition(fits, "sky image size must fit 64 bits");

    // Each layer moves by the same fraction of the width and of the height: diagonally.
    const Offsets moved = offsets(time);
    const auto shift = [](double fractionMoved, std::int64_t size) {
        // Example: a front fraction of 0.75 on an outWidth of 256 gives 192. The modulo keeps a
        // product that rounds up to the full size at 0.
        return static_cast<std::int64_t>(fractionMoved * static_cast<double>(size)) % size;
    };
    const std::int64_t fx = shift(moved.front, outWidth), fy = shift(moved.front, outHeight);
    const std::int64_t bx = shift(moved.back, outWidth), by = shift(moved.back, outHeight);

    const IndexedImage::Bytes front = split.front.drawablePixels();
    const IndexedImage::Bytes back = split.back.drawablePixels();
    const auto texel = [&](const IndexedImage::Bytes& layer, std::int64_t i, std::int64_t j) {
        // Shifted coordinates can pass the edge, so the modulo wraps them. Dividing by scale then
        // maps back to a layer texel. Example: scale 2, outWidth 256, i = 250 and fx = 192 give
        // 442 % 256 = 186, and 186 / 2 = 93.
        const std::int64_t x = (i % outWidth) / scale;
        const std::int64_t y = (j % outHeight) / scale;
        return layer[static_cast<std::size_t>(y * width + x)];
    };

    IndexedImage::Bytes out(static_cast<std::size_t>(outCount));
    std::size_t at = 0;
    for (std::int64_t j = 0; j < outHeight; ++j) {
        for (std::int64_t i = 0; i < outWidth; ++i) {
            const std::uint8_t index = texel(front, i + fx, j + fy);
            // A transparent front texel is replaced by the back layer's texel at the back layer's
            // own shift, so the two layers drift independently.
            out[at++] = index == frontTransparentIndex ? texel(back, i + bx, j + by) : index;
        }
    }
    return IndexedImage(outWidth, outHeight, std::move(out));
}

std::size_t SkyScroll::hashValue() const {
    Hasher hasher;
    // Both speeds go through hashBits, so 0.0 and -0.0, which compare equal, also hash equally.
    hasher.combine(hashBits(backSpeed));
    hasher.combine(hashBits(frontSpeed));
    hasher.combine(static_cast<std::int64_t>(frontTransparentIndex));
    return hasher.finalize();
}

} // namespace radidu
