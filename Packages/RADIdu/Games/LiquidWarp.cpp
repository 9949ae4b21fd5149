#include "RADIdu/Games/LiquidWarp.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace radidu {

namespace {

constexpr double twoPi = 6.283185307179586;

// Equal values must hash alike, and 0.0 == -0.0.
std::int64_t hashBits(double value) {
    return std::bit_cast<std::int64_t>(value == 0 ? 0.0 : value);
}

bool multiply(std::int64_t a, std::int64_t b, std::int64_t& product) {
    return !__builtin_mul_overflow(a, b, &product);
}

// The texel that a sample position falls in, wrapped around a texture of `count` texels. The caller keeps
// positions positive; the slow path only guards against amplitudes beyond that and against NaN times.
std::int64_t wrapped(double position, std::int64_t count) {
    const double whole = std::floor(position);
    if (whole >= 0 && whole < 0x1p62) return static_cast<std::int64_t>(whole) % count;
    if (!std::isfinite(whole)) return 0;
    double remainder = std::fmod(whole, static_cast<double>(count));
    if (remainder < 0) remainder += static_cast<double>(count);
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(remainder), 0, count - 1);
}

} // namespace

// The warped size, or none when there is nothing to draw.
std::optional<std::pair<std::int64_t, std::int64_t>> LiquidWarp::warpedSize(const IndexedImage& image, std::int64_t scale,
                                                                          std::int64_t tiles) {
    if (image.width() <= 0 || image.height() <= 0 || scale <= 0 || tiles <= 0) return std::nullopt;
    std::int64_t tiledWidth = 0, tiledHeight = 0, outWidth = 0, outHeight = 0, outCount = 0;
    const bool fits = multiply(image.width(), tiles, tiledWidth) && multiply(image.height(), tiles, tiledHeight) &&
                      multiply(tiledWidth, scale, outWidth) && multiply(tiledHeight, scale, outHeight) &&
                      multiply(outWidth, outHeight, outCount);
    precondition(fits, "warped image size must fit 64 bits");
    return std::pair{outWidth, outHeight};
}

template <typename Pixel, typename Color>
void LiquidWarp::warpInto(const IndexedImage& image, double time, std::int64_t scale, std::int64_t tiles, Pixel* out,
                          std::int64_t stride, Color color) const {
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    // Not a structured binding: the row lambdas capture these, which clang 14 refuses.
    const auto outSize = *warpedSize(image, scale, tiles);
    const std::int64_t outWidth = outSize.first;
    const std::int64_t outHeight = outSize.second;
    const std::int64_t outCount = outWidth * outHeight;

    const double s = static_cast<double>(scale);
    const double w = static_cast<double>(width);
    const double h = static_cast<double>(height);
    const double phase = time * speed;
    const double waveNumber = twoPi * wavesPerTexture;

    // One sine per row and one per column: a row's sideways shift depends only on the row, and a column's
    // vertical shift only on the column.
    std::vector<double> rowShift(static_cast<std::size_t>(outHeight));
    for (std::int64_t j = 0; j < outHeight; ++j) {
        const double y = (static_cast<double>(j) + 0.5) / s;
        rowShift[static_cast<std::size_t>(j)] = amplitude * w * std::sin(phase + waveNumber * y / h);
    }
    std::vector<double> columnShift(static_cast<std::size_t>(outWidth));
    for (std::int64_t i = 0; i < outWidth; ++i) {
        const double x = (static_cast<double>(i) + 0.5) / s;
        columnShift[static_cast<std::size_t>(i)] = amplitude * h * std::sin(phase + waveNumber * x / w);
    }

    // Whole textures added before wrapping keep the sums positive for amplitudes below tiles + 2.
    const double marginX = static_cast<double>(width * (tiles + 2));
    const double marginY = static_cast<double>(height * (tiles + 2));
    const IndexedImage::Bytes source = image.drawablePixels();

    // The texel of output column i in a row shifted by d is floor((i + 0.5) / s + d), which for a whole
    // scale s is floor((i + floor(0.5 + d * s)) / s): one rounding per row, then whole-number steps. The
    // steps repeat every width × scale columns, so a table of them is indexed from the row's start.
    const std::int64_t periodX = width * scale;
    const std::int64_t periodY = height * scale;
    std::int64_t tableX = 0, tableY = 0;
    const bool tabulated = !__builtin_add_overflow(periodX, outWidth, &tableX) &&
                           !__builtin_add_overflow(periodY, outHeight, &tableY) &&
                           tableX <= std::numeric_limits<std::int32_t>::max() &&
                           tableY <= std::numeric_limits<std::int32_t>::max() &&
                           width * height <= std::numeric_limits<std::int32_t>::max();
    if (!tabulated) {
        for (std::int64_t j = 0; j < outHeight; ++j) {
            const double y = (static_cast<double>(j) + 0.5) / s;
            const double dx = rowShift[static_cast<std::size_t>(j)];
            Pixel* line = out + j * stride;
            for (std::int64_t i = 0; i < outWidth; ++i) {
                const double x = (static_cast<double>(i) + 0.5) / s;
                const std::int64_t sx = wrapped(x + dx + marginX, width);
                const std::int64_t sy = wrapped(y + columnShift[static_cast<std::size_t>(i)] + marginY, height);
                line[i] = color(source[static_cast<std::size_t>(sy * width + sx)]);
            }
        }
        return;
    }

    // Where a row's (or column's) steps start in the table; a start that is no number samples texel 0
    // everywhere, as the rounding of the slow path does.
    const auto start = [s](double shift, double margin, std::int64_t period) -> std::int64_t {
        const double first = std::floor(0.5 + (shift + margin) * s);
        if (!std::isfinite(first)) return -1;
        double reduced = std::fmod(first, static_cast<double>(period));
        if (reduced < 0) reduced += static_cast<double>(period);
        return std::clamp<std::int64_t>(static_cast<std::int64_t>(reduced), 0, period - 1);
    };
    std::vector<std::int32_t> columnOf(static_cast<std::size_t>(tableX));
    for (std::int64_t k = 0; k < tableX; ++k)
        columnOf[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(k / scale % width);
    // Row starts in the pixel buffer, so the inner loop adds instead of multiplying.
    std::vector<std::int32_t> rowAt(static_cast<std::size_t>(tableY));
    for (std::int64_t k = 0; k < tableY; ++k)
        rowAt[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(k / scale % height * width);
    std::vector<std::int64_t> rowStart(static_cast<std::size_t>(outHeight));
    for (std::int64_t j = 0; j < outHeight; ++j)
        rowStart[static_cast<std::size_t>(j)] = start(rowShift[static_cast<std::size_t>(j)], marginX, periodX);
    std::vector<std::int32_t> columnStart(static_cast<std::size_t>(outWidth));
    bool columnsFinite = true;
    for (std::int64_t i = 0; i < outWidth; ++i) {
        const std::int64_t first = start(columnShift[static_cast<std::size_t>(i)], marginY, periodY);
        columnsFinite = columnsFinite && first >= 0;
        columnStart[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::max<std::int64_t>(first, 0));
    }

    const auto warpRows = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t j = from; j < to; ++j) {
            Pixel* line = out + j * stride;
            const std::int64_t rowFirst = rowStart[static_cast<std::size_t>(j)];
            if (rowFirst < 0 || !columnsFinite) {
                std::fill(line, line + outWidth, color(source.front()));
                continue;
            }
            const std::int32_t* columns = columnOf.data() + rowFirst;
            const std::int32_t* rows = rowAt.data() + j;
            const std::int32_t* starts = columnStart.data();
            const std::uint8_t* texels = source.data();
            for (std::int64_t i = 0; i < outWidth; ++i)
                line[i] = color(texels[rows[starts[i]] + columns[i]]);
        }
    };
    // Rows in bands over the shared pool; small pictures are not worth the hand-over.
    constexpr std::int64_t bandRows = 16;
    if (outCount < 65536) {
        warpRows(0, outHeight);
        return;
    }
    const auto bands = static_cast<std::size_t>((outHeight + bandRows - 1) / bandRows);
    parallelFor(bands, [&](std::size_t band) {
        const auto from = static_cast<std::int64_t>(band) * bandRows;
        warpRows(from, std::min(outHeight, from + bandRows));
    });
}

IndexedImage LiquidWarp::warp(const IndexedImage& image, double time, std::int64_t scale,
                              std::int64_t tiles) const {
    const auto size = warpedSize(image, scale, tiles);
    if (!size) return image;
    IndexedImage::Bytes out(static_cast<std::size_t>(size->first * size->second));
    warpInto(image, time, scale, tiles, out.data(), size->first, [](std::uint8_t index) { return index; });
    return IndexedImage(size->first, size->second, std::move(out));
}

bool LiquidWarp::warp(const IndexedImage& image, double time, std::int64_t scale, std::int64_t tiles,
                      const std::array<std::uint32_t, 256>& colors, std::uint32_t* out, std::int64_t stride) const {
    const auto size = warpedSize(image, scale, tiles);
    if (!size || stride < size->first) return false;
    warpInto(image, time, scale, tiles, out, stride, [&colors](std::uint8_t index) { return colors[index]; });
    return true;
}

std::int64_t LiquidWarp::scale(const IndexedImage& image, std::int64_t tiles, std::int64_t maxSide) {
    const std::int64_t side = std::max<std::int64_t>({image.width(), image.height(), 1});
    const std::int64_t t = std::max<std::int64_t>(tiles, 1);
    std::int64_t span = 0;
    if (!multiply(t, side, span)) return 1;
    return std::clamp<std::int64_t>(maxSide / span, 1, 8);
}

std::size_t LiquidWarp::hashValue() const {
    Hasher hasher;
    hasher.combine(hashBits(amplitude));
    hasher.combine(hashBits(wavesPerTexture));
    hasher.combine(hashBits(speed));
    return hasher.finalize();
}

} // namespace radidu
