/*
 * Resizes and halves premultiplied linear images. resize builds Lanczos-3 taps per axis with
 * contributions, then resizePlane filters each row into a plane of the new width and old height,
 * then filters columns into the final plane, clamping only there. Colour and alpha planes share
 * the same taps. halve and halveColors both go through halvePlane, which asks a callback for each
 * source row; halveColors decodes sRGB rows into a two-row ring instead of holding the whole
 * picture in linear light. forRowBlocks runs small jobs on the calling thread and splits large
 * ones into blocks of 8 rows for parallelFor.
 */
#include "RADIdu/Imaging/Resampler.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <cmath>

namespace radidu {

namespace {

// π rounded toward zero to single precision, the constant the weights are defined with.
constexpr float pi = 3.1415925f;

// Rows per parallel task: enough work per task to hide the hand-off.
constexpr std::int64_t rowsPerTask = 8;

void forRowBlocks(std::int64_t rows, std::int64_t workPerRow, const std::function<void(std::int64_t)>& row) {
    // Small jobs stay serial: 64 rows of an output 64 wide cost 64 × 768 = 49152, under 65536.
    // Each row is written by exactly one call, so the result does not depend on how rows are
    // split.
    if (rows * workPerRow < 65536) {
        for (std::int64_t y = 0; y < rows; ++y)
            row(y);
        return;
    }
    // Rounds up, so 20 rows make 3 blocks, the last covering rows 16 ... 19.
    const auto blocks = static_cast<std::size_t>((rows + rowsPerTask - 1) / rowsPerTask);
    parallelFor(blocks, [&](std::size_t block) {
        const std::int64_t first = static_cast<std::int64_t>(block) * rowsPerTask;
        // The min stops the last, shorter block at the final row.
        for (std::int64_t y = first; y < std::min(rows, first + rowsPerTask); ++y)
            row(y);
    });
}

// Applies the taps to `channels` interleaved planes: first along rows (width changes), then along columns
// (height changes, clamped to 0 ... 1). Each output value sums its taps in tap order starting from 0.
std::vector<float> resizePlane(const std::vector<float>& source, std::int64_t channels, std::int64_t width,
                               std::int64_t height, std::int64_t newWidth, std::int64_t newHeight,
                               const std::vector<Resampler::Contribution>& across,
                               const std::vector<Resampler::Contribution>& down) {
    const auto c = static_cast<std::size_t>(channels);
    // The intermediate plane has the new width but still the source height; the second pass
    // shrinks or grows its rows.
    std::vector<float> middle(static_cast<std::size_t>(newWidth * height) * c);
    // newWidth × 12 is the estimated cost of one row, used only to choose between the serial and
    // parallel paths.
    forRowBlocks(height, newWidth * 12, [&](std::int64_t y) {
        const float* in = source.data() + static_cast<std::size_t>(y * width) * c;
        float* out = middle.data() + static_cast<std::size_t>(y * newWidth) * c;
        for (std::int64_t x = 0; x < newWidth; ++x) {
            const auto& taps = across[static_cast<std::size_t>(x)];
            // Channels are filtered independently, each summing its taps in order from 0.
            for (std::size_t k = 0; k < c; ++k) {
                float sum = 0;
                for (std::size_t t = 0; t < taps.indices.size(); ++t)
                    sum += taps.weights[t] * in[static_cast<std::size_t>(taps.indices[t]) * c + k];
                out[static_cast<std::size_t>(x) * c + k] = sum;
            }
        }
    });
    std::vector<float> result(static_cast<std::size_t>(newWidth * newHeight) * c);
    const auto rowLength = static_cast<std::size_t>(newWidth) * c;
    // Each output row uses its own vertical taps, which index rows of the intermediate plane.
    forRowBlocks(newHeight, newWidth * 12, [&](std::int64_t y) {
        const auto& taps = down[static_cast<std::size_t>(y)];
        float* out = result.data() + static_cast<std::size_t>(y) * rowLength;
        // Tap by tap across the whole row: each value still adds its taps in order, and the row vectorises.
        std::fill(out, out + rowLength, 0.0f);
        for (std::size_t t = 0; t < taps.indices.size(); ++t) {
            const float w = taps.weights[t];
            // Tap indices are already wrapped into 0 ... height - 1 by contributions, so every row
            // read lies inside the intermediate plane.
            const float* in = middle.data() + static_cast<std::size_t>(taps.indices[t]) * rowLength;
            for (std::size_t i = 0; i < rowLength; ++i)
                out[i] += w * in[i];
        }
        // Clamping waits until after the vertical pass; negative lobes can push intermediate
        // values outside 0 ... 1.
        for (std::size_t i = 0; i < rowLength; ++i)
            out[i] = std::clamp(out[i], 0.0f, 1.0f);
    });
    return result;
}

} // namespace

std::vector<Resampler::Contribution> Resampler::contributions(std::int64_t source, std::int64_t target) {
    std::vector<Contribution> result;
    // A target of 0 or less gives no taps before the source precondition is checked.
    if (target <= 0) return result;
    precondition(source > 0, "resampling needs a source of at least one pixel");
    // Downscaling widens the filter. For source 256 and target 64, scale and filterWidth are 4 and
    // support is 12. Output 0 is centred at 1.5 and spans source positions -10 ... 13.
    const float scale = static_cast<float>(source) / static_cast<float>(target);
    const float filterWidth = std::max(scale, 1.0f);
    const float support = 3 * filterWidth;
    result.reserve(static_cast<std::size_t>(target));
    for (std::int64_t i = 0; i < target; ++i) {
        const float centre = scale * (static_cast<float>(i) + 0.5f) - 0.5f;
        const auto first = static_cast<std::int64_t>(std::ceil(centre - support));
        // The max keeps the tap range non-empty even when rounding crosses.
        const auto last = std::max(first, static_cast<std::int64_t>(std::floor(centre + support)));
        Contribution taps;
        float sum = 0;
        for (std::int64_t j = first; j <= last; ++j) {
            // Distances are measured in filter widths, so the window |x| < 3 grows with the
            // downscale factor.
            const float x = (static_cast<float>(j) - centre) / filterWidth;
            float weight = 1;
            // The centre tap gets weight 1 directly; the formula below would be 0 / 0 there.
            if (x != 0) {
                if (std::fabs(x) >= 3) continue;
                const float p = pi * x;
                // Lanczos-3: 3 sin(πx) sin(πx/3) / (πx)², which is zero at every nonzero integer
                // x.
                weight = 3 * std::sin(p) * std::sin(p / 3) / (p * p);
                if (weight == 0) continue;
            }
            // Wrapping makes textures tile. For source 256, j = -2 becomes (-2 + 256) % 256 = 254.
            // When support exceeds the source, one index can appear as several taps.
            taps.indices.push_back((j % source + source) % source);
            taps.weights.push_back(weight);
            sum += weight;
        }
        // If every weight was skipped or they cancel, the output takes the nearest source pixel,
        // clamped into range, at full weight.
        if (taps.indices.empty() || sum == 0) {
            const auto nearest = static_cast<std::int64_t>(std::round(centre));
            taps.indices.assign(1, std::clamp<std::int64_t>(nearest, 0, source - 1));
            taps.weights.assign(1, 1.0f);
        } else {
            // Normalising makes the weights sum to 1, so a flat image stays flat after resizing.
            for (float& w : taps.weights)
                w /= sum;
        }
        result.push_back(std::move(taps));
    }
    return result;
}

LinearImage Resampler::resize(const LinearImage& image, std::int64_t width, std::int64_t height) {
    precondition(width > 0 && height > 0 && image.width > 0 && image.height > 0,
                 "resizing needs sizes above 0");
    // An unchanged size returns a copy with no filtering.
    if (width == image.width && height == image.height) return image;
    // Taps depend only on the lengths, so they are built once and reused for the alpha plane.
    const auto across = contributions(image.width, width);
    const auto down = contributions(image.height, height);
    auto pixels = resizePlane(image.pixels, 3, image.width, image.height, width, height, across, down);
    std::optional<std::vector<float>> alpha;
    if (image.alpha)
        alpha = resizePlane(*image.alpha, 1, image.width, image.height, width, height, across, down);
    return LinearImage(width, height, std::move(pixels), std::move(alpha));
}

namespace {

// The 2 × 2 box averages of a plane `channels` values deep, its source rows fetched through `row` (each
// pointer used only until the next call but one).
template <typename Row>
std::vector<float> halvePlane(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t width,
                              std::int64_t height, std::size_t channels, Row&& row) {
    std::vector<float> out(static_cast<std::size_t>(width * height) * channels);
    for (std::int64_t y = 0; y < height; ++y) {
        // The top row is fetched before the bottom row for each output row. The last source row is
        // clamped, so a 1-row source averages its row with itself.
        const float* top = row(std::min(2 * y, sourceHeight - 1));
        const float* bottom = row(std::min(2 * y + 1, sourceHeight - 1));
        for (std::int64_t x = 0; x < width; ++x) {
            const auto at = [&](std::int64_t px) { return static_cast<std::size_t>(px) * channels; };
            // For width 5, halved gives 2, so columns 0 ... 3 are read and column 4 is dropped;
            // for width 1, left and right are both column 0.
            const std::size_t left = at(std::min(2 * x, sourceWidth - 1));
            const std::size_t right = at(std::min(2 * x + 1, sourceWidth - 1));
            const std::size_t o = static_cast<std::size_t>(y * width + x) * channels;
            for (std::size_t k = 0; k < channels; ++k)
                out[o + k] = 0.25f * (top[left + k] + top[right + k] + bottom[left + k] + bottom[right + k]);
        }
    }
    return out;
}

// A length of 1 stays 1; otherwise it is halved rounding down, so 5 becomes 2.
std::int64_t halved(std::int64_t length) { return length < 2 ? 1 : length / 2; }

} // namespace

LinearImage Resampler::halve(const LinearImage& image) {
    // Without pixels there is nothing to average (an axis of length 1 would read a pixel that is not there).
    if (image.width == 0 || image.height == 0) return image;
    const std::int64_t width = halved(image.width), height = halved(image.height);
    // Rows are pointers straight into the source plane, so nothing is copied before averaging.
    const auto plane = [&](const std::vector<float>& source, std::size_t channels) {
        return halvePlane(image.width, image.height, width, height, channels, [&](std::int64_t y) {
            return source.data() + static_cast<std::size_t>(y * image.width) * channels;
        });
    };
    auto pixels = plane(image.pixels, 3);
    std::optional<std::vector<float>> alpha;
    if (image.alpha) alpha = plane(*image.alpha, 1);
    return LinearImage(width, height, std::move(pixels), std::move(alpha));
}

LinearImage Resampler::halveColors(const RGBAImage& picture) {
    precondition(picture.width >= 0 && picture.height >= 0 &&
                     picture.pixels.size() == 4 * static_cast<std::size_t>(picture.width * picture.height),
                 "RGBA pixels must be 4 * width * height bytes");
    // An empty picture gives an empty image of the same size, without decoding.
    if (picture.width == 0 || picture.height == 0) return LinearImage(picture.width, picture.height, {});
    const std::int64_t width = halved(picture.width), height = halved(picture.height);
    // Each decoded row holds 3 floats per pixel.
    const auto rowValues = static_cast<std::size_t>(3 * picture.width);
    std::vector<float> rows(2 * rowValues);
    std::size_t turn = 0;
    auto pixels = halvePlane(picture.width, picture.height, width, height, 3, [&](std::int64_t y) {
        // The counter alternates between the two slots. The top and bottom rows of one output row
        // land in different buffers, and the next output row overwrites both only after they are
        // used.
        float* into = rows.data() + (turn++ % 2) * rowValues;
        LinearImage::decode(picture.pixels.data() + 4 * static_cast<std::size_t>(y * picture.width),
                            static_cast<std::size_t>(picture.width), into);
        return into;
    });
    // No alpha plane is built: the decoded rows carry colour only.
    return LinearImage(width, height, std::move(pixels));
}

} // namespace radidu
