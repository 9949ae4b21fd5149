#include "RADIdu/Imaging/ColorQuantizer.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Model/Precondition.h"

#include <algorithm>
#include <array>
#include <limits>

namespace radidu {

namespace {

constexpr std::array<std::array<int, 4>, 4> orderedMatrix = {{
    {0, 8, 2, 10},
    {12, 4, 14, 6},
    {3, 11, 1, 9},
    {15, 7, 13, 5},
}};

// Below this many pixels an image is quantised on the calling thread.
constexpr std::int64_t parallelPixels = 16384;
constexpr std::int64_t rowsPerTask = 4;

float notNegative(float v) {
    return v > 0 ? v : 0.0f;
}
float unit(float v) {
    return v > 0 ? std::min(v, 1.0f) : 0.0f;
}

void forRows(std::int64_t width, std::int64_t height, ColorQuantizer::Threading threading,
             const std::function<void(std::int64_t)>& row) {
    if (threading == ColorQuantizer::Threading::serial || width * height < parallelPixels) {
        for (std::int64_t y = 0; y < height; ++y)
            row(y);
        return;
    }
    const auto blocks = static_cast<std::size_t>((height + rowsPerTask - 1) / rowsPerTask);
    parallelFor(blocks, [&](std::size_t block) {
        const std::int64_t first = static_cast<std::int64_t>(block) * rowsPerTask;
        for (std::int64_t y = first; y < std::min(height, first + rowsPerTask); ++y)
            row(y);
    });
}

} // namespace

ColorQuantizer::ColorQuantizer(Palette palette, const std::set<std::uint8_t>& allowed)
    : palette_(std::move(palette)) {
    precondition(!allowed.empty(), "a quantizer needs at least one allowed index");
    const Palette::Colors colors = palette_.colors();
    const auto& table = ColorSpace::linearTable();
    entries_.reserve(allowed.size());
    for (const std::uint8_t index : allowed) {
        const RGB8 c = colors[index];
        Entry entry{index, {}, table[c.r], table[c.g], table[c.b]};
        entry.lab = ColorSpace::oklab(entry.r, entry.g, entry.b);
        entries_.push_back(entry);
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& x, const Entry& y) { return x.lab.l < y.lab.l; });
    std::vector<ColorSpace::Lab> labs;
    std::vector<std::uint8_t> indices;
    for (const Entry& entry : entries_) {
        labs.push_back(entry.lab);
        indices.push_back(entry.index);
    }
    grid_ = std::make_shared<const LabSearchGrid>(labs, indices);
}

std::set<std::uint8_t>
ColorQuantizer::allowedIndices(std::optional<std::pair<std::uint8_t, std::uint8_t>> fullbrightRange,
                               std::optional<std::uint8_t> transparentIndex, bool allowFullbrights,
                               bool kindIsTransparent) {
    std::set<std::uint8_t> result;
    for (int i = 0; i < 256; ++i)
        result.insert(static_cast<std::uint8_t>(i));
    if (!allowFullbrights && fullbrightRange)
        for (int i = fullbrightRange->first; i <= fullbrightRange->second; ++i)
            result.erase(static_cast<std::uint8_t>(i));
    if (kindIsTransparent && transparentIndex) result.erase(*transparentIndex);
    return result;
}

std::uint8_t ColorQuantizer::index(float r, float g, float b) const {
    const auto lab = ColorSpace::oklab(notNegative(r), notNegative(g), notNegative(b));
    return entries_[static_cast<std::size_t>(match(lab))].index;
}

std::int64_t ColorQuantizer::nearest(const ColorSpace::Lab& lab) const {
    const auto count = static_cast<std::int64_t>(entries_.size());
    if (count == 0) return -1;
    const auto start = std::lower_bound(entries_.begin(), entries_.end(), lab.l,
                                        [](const Entry& entry, float l) { return entry.lab.l < l; });
    std::int64_t up = start - entries_.begin();
    std::int64_t down = up - 1;
    bool upOpen = up < count, downOpen = down >= 0;
    std::int64_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    const auto examine = [&](std::int64_t position) {
        const Entry& entry = entries_[static_cast<std::size_t>(position)];
        const float dl = entry.lab.l - lab.l;
        if (dl * dl > bestDistance) return false;
        const float distance = ColorSpace::squaredDistance(entry.lab, lab);
        if (distance < bestDistance ||
            (distance == bestDistance && entry.index < entries_[static_cast<std::size_t>(best)].index)) {
            best = position;
            bestDistance = distance;
        }
        return true;
    };
    while (upOpen || downOpen) {
        if (upOpen) upOpen = examine(up) && ++up < count;
        if (downOpen) downOpen = examine(down) && --down >= 0;
    }
    return best;
}

void ColorQuantizer::matchRow(std::span<const ColorSpace::Lab> labs, const std::uint8_t* masked,
                              std::uint8_t* out) const {
    const LabSearchGrid& grid = *grid_;
    const Entry* entries = entries_.data();
    for (std::size_t x = 0; x < labs.size(); ++x) {
        if (masked && masked[x]) continue;
        std::int64_t position = grid.nearest(labs[x]);
        if (position < 0) position = nearest(labs[x]);
        out[x] = entries[position].index;
    }
}

IndexedImage ColorQuantizer::quantize(const LinearImage& image, DitherMethod dither, float strength,
                                      const std::optional<Transparency>& transparent,
                                      Threading threading) const {
    const std::int64_t width = image.width, height = image.height;
    const auto count = static_cast<std::size_t>(image.pixelCount());
    const float s = unit(strength);
    // Flags as bytes: cheaper to test per pixel than a vector<bool>.
    std::vector<std::uint8_t> masked;
    if (transparent) {
        precondition(transparent->mask.size() == count, "a transparency mask holds one flag per pixel");
        masked.assign(transparent->mask.begin(), transparent->mask.end());
    }
    IndexedImage::Bytes out(count, 0);
    const float* pixels = image.pixels.data();

    switch (dither) {
    case DitherMethod::none:
        forRows(width, height, threading, [&](std::int64_t y) {
            const auto first = static_cast<std::size_t>(y * width);
            // All conversions of a row first, then all searches: the long conversions of many pixels
            // overlap, instead of waiting behind each search's branches.
            std::vector<ColorSpace::Lab> labs(static_cast<std::size_t>(width));
            for (std::size_t x = 0; x < labs.size(); ++x) {
                const float* p = pixels + 3 * (first + x);
                labs[x] = ColorSpace::oklab(notNegative(p[0]), notNegative(p[1]), notNegative(p[2]));
            }
            matchRow(labs, masked.empty() ? nullptr : masked.data() + first, out.data() + first);
        });
        break;
    case DitherMethod::ordered: {
        const float amplitude = s * 48 / 255;
        std::array<std::array<float, 4>, 4> offsets;
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t column = 0; column < 4; ++column)
                offsets[row][column] =
                    amplitude * ((static_cast<float>(orderedMatrix[row][column]) + 0.5f) * 0.0625f - 0.5f);
        forRows(width, height, threading, [&](std::int64_t y) {
            const auto first = static_cast<std::size_t>(y * width);
            std::vector<ColorSpace::Lab> labs(static_cast<std::size_t>(width));
            for (std::size_t x = 0; x < labs.size(); ++x) {
                const float offset = offsets[static_cast<std::size_t>(y % 4)][x % 4];
                const float* p = pixels + 3 * (first + x);
                std::array<float, 3> c;
                for (std::size_t k = 0; k < 3; ++k)
                    c[k] = ColorSpace::decode(ColorSpace::encode(unit(p[k])) + offset);
                labs[x] = ColorSpace::oklab(c[0], c[1], c[2]);
            }
            matchRow(labs, masked.empty() ? nullptr : masked.data() + first, out.data() + first);
        });
        break;
    }
    case DitherMethod::floydSteinberg: {
        std::vector<float> work(image.pixels);
        const std::uint8_t* mask = masked.empty() ? nullptr : masked.data();
        for (std::int64_t y = 0; y < height; ++y) {
            const std::int64_t dir = y % 2 == 0 ? 1 : -1;
            const auto row = static_cast<std::size_t>(y * width);
            const bool below = y + 1 < height;
            // The share the previous pixel of this row passes to the current one, kept in registers: adding
            // it when the pixel is read is the same single addition as adding it to the pixel in memory.
            std::array<float, 3> carry = {0, 0, 0};
            for (std::int64_t step = 0; step < width; ++step) {
                const std::int64_t x = dir > 0 ? step : width - 1 - step;
                const std::size_t i = row + static_cast<std::size_t>(x);
                if (mask && mask[i]) {
                    carry = {0, 0, 0};
                    continue;
                }
                const float* value = work.data() + 3 * i;
                const std::array<float, 3> c = {unit(value[0] + carry[0]), unit(value[1] + carry[1]),
                                                unit(value[2] + carry[2])};
                const Entry& entry =
                    entries_[static_cast<std::size_t>(match(ColorSpace::oklab(c[0], c[1], c[2])))];
                out[i] = entry.index;
                const std::array<float, 3> error = {s * (c[0] - entry.r), s * (c[1] - entry.g),
                                                    s * (c[2] - entry.b)};
                for (std::size_t k = 0; k < 3; ++k)
                    carry[k] = error[k] * (7.0f / 16);
                if (!below) continue;
                const auto spread = [&](std::int64_t to, float share) {
                    if (to < 0 || to >= width) return;
                    const std::size_t j = row + static_cast<std::size_t>(width + to);
                    if (mask && mask[j]) return;
                    for (std::size_t k = 0; k < 3; ++k)
                        work[3 * j + k] += error[k] * share;
                };
                spread(x - dir, 3.0f / 16);
                spread(x, 5.0f / 16);
                spread(x + dir, 1.0f / 16);
            }
        }
        break;
    }
    }

    if (transparent)
        for (std::size_t i = 0; i < count; ++i)
            if (masked[i]) out[i] = transparent->index;
    return IndexedImage(width, height, std::move(out));
}

std::set<std::uint8_t> ColorQuantizer::allowedIndices(const GameProfile& profile, bool allowFullbrights,
                                                      SurfaceKind kind) {
    std::optional<std::pair<std::uint8_t, std::uint8_t>> range;
    if (const auto fullbright = profile.fullbrightRange()) range = std::pair{fullbright->lowerBound, fullbright->upperBound};
    return allowedIndices(range, profile.transparentIndex(), allowFullbrights, kind == SurfaceKind::transparent);
}

} // namespace radidu
