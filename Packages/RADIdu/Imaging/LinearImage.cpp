/*
 * Builds and reshapes the linear-light working image. The constructor from a picture checks its
 * size, then decodes the bytes through the shared linear table with decode(), either in one run or
 * in blocks over the thread pool. It keeps an alpha plane only when some pixel is not fully
 * opaque. separated() divides colours by alpha again, and cropped() copies a centred window row by
 * row. Each size rule is checked by precondition.
 */
#include "RADIdu/Imaging/LinearImage.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Imaging/ColorSpace.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <limits>

namespace radidu {

namespace {

// From this many pixels a picture is decoded over the thread pool.
constexpr std::size_t parallelPixels = 256 * 1024;

std::size_t pixelCountFor(std::int64_t width, std::int64_t height) {
    // Requiring height ≤ max / 3 / width keeps 3 * width * height, the float count, within 64
    // bits, and a zero width skips the division. For example, width 4 and height 2 give 8 pixels
    // and 24 floats.
    precondition(width >= 0 && height >= 0 &&
                     (width == 0 || height <= std::numeric_limits<std::int64_t>::max() / 3 / width),
                 "linear image size must be positive and fit 64 bits");
    return static_cast<std::size_t>(width * height);
}

} // namespace

LinearImage::LinearImage(std::int64_t width_, std::int64_t height_, std::vector<float> pixels_,
                         std::optional<std::vector<float>> alpha_)
    : width(width_), height(height_), pixels(std::move(pixels_)), alpha(std::move(alpha_)) {
    const std::size_t count = pixelCountFor(width, height);
    precondition(pixels.size() == 3 * count, "linear pixels must be 3 * width * height values");
    precondition(!alpha || alpha->size() == count, "an alpha plane must hold width * height values");
}

LinearImage::LinearImage(const RGBAImage& image) : width(image.width), height(image.height) {
    const std::size_t count = pixelCountFor(width, height);
    precondition(image.pixels.size() == 4 * count, "RGBA pixels must be 4 * width * height bytes");
    const std::uint8_t* source = image.pixels.data();
    pixels.resize(3 * count);
    float* out = pixels.data();
    bool opaque = true;
    if (count < parallelPixels) {
        opaque = decode(source, count, out);
    } else {
        // A large picture is decoded in blocks over the pool: the first conversion of a process waits for it.
        constexpr std::size_t block = parallelPixels / 4;
        // There is one flag per block, rounded up: 300 000 pixels in blocks of 65 536 give 5
        // flags. Bytes rather than vector<bool> give each block a separate element to write.
        std::vector<std::uint8_t> blockOpaque((count + block - 1) / block);
        parallelForRuns(count, block, [&](std::size_t first, std::size_t end) {
            blockOpaque[first / block] = decode(source + 4 * first, end - first, out + 3 * first);
        });
        opaque = std::all_of(blockOpaque.begin(), blockOpaque.end(), [](std::uint8_t b) { return b != 0; });
    }
    // A fully opaque picture keeps no alpha plane, which is the header's invariant.
    if (opaque) return;
    std::vector<float> plane(count);
    for (std::size_t i = 0; i < count; ++i)
        plane[i] = static_cast<float>(source[4 * i + 3]) / 255.0f;
    alpha = std::move(plane);
}

bool LinearImage::decode(const std::uint8_t* rgba, std::size_t count, float* into) {
    const auto& table = ColorSpace::linearTable();
    bool opaque = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t a = rgba[4 * i + 3];
        if (a == 255) {
            // α = 1 multiplies exactly; skip it.
            into[3 * i] = table[rgba[4 * i]];
            into[3 * i + 1] = table[rgba[4 * i + 1]];
            into[3 * i + 2] = table[rgba[4 * i + 2]];
            continue;
        }
        // One translucent pixel is enough to mark the run as not opaque, and decoding goes on.
        opaque = false;
        const float alphaValue = static_cast<float>(a) / 255.0f;
        into[3 * i] = alphaValue * table[rgba[4 * i]];
        into[3 * i + 1] = alphaValue * table[rgba[4 * i + 1]];
        into[3 * i + 2] = alphaValue * table[rgba[4 * i + 2]];
    }
    return opaque;
}

LinearImage::Separated LinearImage::separated(float threshold) const {
    const std::size_t count = static_cast<std::size_t>(pixelCount());
    // The result starts from a copy of the premultiplied colours. Without an alpha plane no pixel
    // is marked and nothing is divided.
    Separated result{LinearImage(width, height, pixels), std::vector<bool>(count, false)};
    if (!alpha) return result;
    float* colors = result.colors.pixels.data();
    for (std::size_t i = 0; i < count; ++i) {
        const float a = (*alpha)[i];
        // Pixels below the threshold skip the division, so with a positive threshold a zero alpha
        // never divides.
        if (a < threshold) {
            result.transparent[i] = true;
            continue;
        }
        for (std::size_t c = 3 * i; c < 3 * i + 3; ++c)
            colors[c] = std::min(colors[c] / a, 1.0f);
    }
    return result;
}

LinearImage LinearImage::cropped(std::int64_t toWidth, std::int64_t toHeight) const {
    // A request larger than the picture keeps the whole side, and a negative one gives 0.
    const std::int64_t newWidth = std::clamp<std::int64_t>(toWidth, 0, width);
    const std::int64_t newHeight = std::clamp<std::int64_t>(toHeight, 0, height);
    // For example, width 10 cropped to 7 gives left = 1, dropping one column on the left and two
    // on the right.
    const std::int64_t left = (width - newWidth) / 2;
    const std::int64_t top = (height - newHeight) / 2;
    std::vector<float> out(static_cast<std::size_t>(3 * newWidth * newHeight));
    std::optional<std::vector<float>> outAlpha;
    if (alpha) outAlpha.emplace(static_cast<std::size_t>(newWidth * newHeight));
    for (std::int64_t y = 0; y < newHeight; ++y) {
        // This is the source row's first pixel. Colours take 3 floats per pixel, alpha one.
        const auto from = static_cast<std::size_t>((top + y) * width + left);
        const auto to = static_cast<std::size_t>(y * newWidth);
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(3 * from), 3 * newWidth,
                    out.begin() + static_cast<std::ptrdiff_t>(3 * to));
        if (alpha)
            std::copy_n(alpha->begin() + static_cast<std::ptrdiff_t>(from), newWidth,
                        outAlpha->begin() + static_cast<std::ptrdiff_t>(to));
    }
    return LinearImage(newWidth, newHeight, std::move(out), std::move(outAlpha));
}

} // namespace radidu
