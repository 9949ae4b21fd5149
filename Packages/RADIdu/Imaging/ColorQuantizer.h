#pragma once
// Maps linear colours to the perceptually nearest allowed colour of one palette (squared OKLab distance,
// ties to the lower palette index) and turns linear images into indexed ones, plain or dithered (ordered,
// or Floyd–Steinberg error diffusion in linear light). A value; once built it may be shared by concurrent
// conversions. Broken preconditions (no allowed index, a mask of the wrong size) stop the program; nothing
// throws.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Imaging/ColorSpace.h"
#include "RADIdu/Imaging/DitherMethod.h"
#include "RADIdu/Imaging/LabSearchGrid.h"
#include "RADIdu/Imaging/LinearImage.h"
#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/Palette.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace radidu {

class ColorQuantizer {
public:
    struct Entry {
        std::uint8_t index = 0;
        ColorSpace::Lab lab;
        // The colour in linear light.
        float r = 0, g = 0, b = 0;

        bool operator==(const Entry&) const = default;
    };

    // Pixels to leave see-through: one flag per pixel, and the index they get.
    struct Transparency {
        std::vector<bool> mask;
        std::uint8_t index = 0;
    };

    // Whether quantize may spread its work over the shared thread pool: independent rows, or for
    // Floyd–Steinberg the segments of a long row (with the same indices as one walk along it).
    enum class Threading { parallel, serial };

    // Reads the palette's colours (256 black ones when it cannot be read) and keeps the allowed ones.
    // Precondition: `allowed` is not empty.
    ColorQuantizer(Palette palette, const std::set<std::uint8_t>& allowed);

    // A quantizer over these colours shared with every caller that asks for the same palette and indices
    // while it is among the few most recently asked for: the textures of an import or of a game conversion
    // then share one search grid instead of each filling its own. Safe on any thread.
    static std::shared_ptr<const ColorQuantizer> shared(const Palette& palette,
                                                        const std::set<std::uint8_t>& allowed);

    // All 256 indices, less the fullbright range (inclusive bounds) unless fullbrights are allowed, less
    // the transparent index for a see-through surface. The facts are a game profile's fullbrightRange and
    // transparentIndex, and whether the surface kind is `transparent`.
    static std::set<std::uint8_t>
    allowedIndices(std::optional<std::pair<std::uint8_t, std::uint8_t>> fullbrightRange,
                   std::optional<std::uint8_t> transparentIndex, bool allowFullbrights,
                   bool kindIsTransparent);
    // All 256 indices, less the profile's fullbrights unless allowed and its transparent index for
    // see-through textures.
    static std::set<std::uint8_t> allowedIndices(const GameProfile& profile, bool allowFullbrights, SurfaceKind kind);

    // The allowed colours, by OKLab lightness, equal lightness by palette index.
    const std::vector<Entry>& entries() const { return entries_; }
    const Palette& palette() const { return palette_; }

    // The palette index nearest to a linear colour; negative components count as 0.
    std::uint8_t index(float r, float g, float b) const;
    // The position in entries() of the colour nearest to `lab` (-1 when there are none): the lightness-
    // ordered search that stops each side once lightness alone is too far.
    std::int64_t nearest(const ColorSpace::Lab& lab) const;

    // The image as palette indices (its alpha plane is ignored). Strength is clamped to 0 ... 1. Masked
    // pixels take no part in matching or error diffusion and end with the transparent index.
    // Precondition: a mask holds width * height flags.
    IndexedImage quantize(const LinearImage& image, DitherMethod dither, float strength,
                          const std::optional<Transparency>& transparent,
                          Threading threading = Threading::parallel) const;

    // The same as quantize() of LinearImage(picture) without its alpha plane, but for Floyd–Steinberg the
    // picture's rows are decoded as they are reached, so that matching starts at once.
    IndexedImage quantize(const RGBAImage& picture, DitherMethod dither, float strength) const;

    bool operator==(const ColorQuantizer& other) const {
        return entries_ == other.entries_ && palette_ == other.palette_;
    }

private:
    // Same answer as nearest(), through the grid where the target lies inside it.
    std::int64_t match(const ColorSpace::Lab& lab) const {
        const std::int64_t position = grid_->nearest(lab);
        return position >= 0 ? position : nearest(lab);
    }

    // match() of a colour in 0 ... 1, out of line: the rare way of the approximate search.
    [[gnu::noinline]] std::int64_t exactMatch(const std::array<float, 3>& c) const;

    // Writes row y of a picture, 3 * width linear values, into the given place.
    using RowSource = std::function<void(std::int64_t y, float* into)>;
    // Floyd–Steinberg error diffusion over a picture given row by row, strength in 0 ... 1, masked pixels
    // (mask may be null) skipped; long rows in parallel segments unless serial.
    void diffuse(std::int64_t width, std::int64_t height, const RowSource& rows, float strength,
                 const std::uint8_t* mask, std::uint8_t* out, Threading threading) const;

    // Matches a row of targets, skipping masked ones, and writes their palette indices.
    void matchRow(std::span<const ColorSpace::Lab> labs, const std::uint8_t* masked, std::uint8_t* out) const;

    std::vector<Entry> entries_;
    Palette palette_;
    // Derived from entries_ once; shared by copies.
    std::shared_ptr<const LabSearchGrid> grid_;
};

} // namespace radidu
