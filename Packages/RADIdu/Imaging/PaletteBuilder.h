#pragma once
// Chooses up to N colours that represent a linear image well, for textures that carry their own palette:
// median cut, variance cut, an octree over the sRGB bits, or k-means seeded by the variance cut. Works on
// the image's distinct colours (samples), grouped by OKLab (the octree by sRGB bits); each group's colour is
// its weight-averaged linear colour as sRGB bytes. A value, safe on any thread; large inputs use the shared
// thread pool without changing any result. Broken preconditions (count not above 0, a mask of the wrong
// size) stop the program; nothing throws.

#include "RADIdu/Imaging/ColorSpace.h"
#include "RADIdu/Imaging/LinearImage.h"
#include "RADIdu/Model/RGB8.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace radidu {

struct PaletteBuilder {
    enum class Method { medianCut, varianceCut, octree, kMeans };

    // One distinct colour of an image.
    struct Sample {
        ColorSpace::Lab lab;
        // The colour in linear light, decoded from srgb.
        float r = 0, g = 0, b = 0;
        // The number of pixels of this colour.
        float weight = 0;
        RGB8 srgb;

        bool operator==(const Sample&) const = default;
    };

    // Lists of sample indices.
    using Groups = std::vector<std::vector<std::int64_t>>;

    Method method = Method::kMeans;

    // At most `count` colours for the image, ignoring its alpha and every pixel whose `excluded` flag is
    // set. Precondition: count > 0; a mask holds one flag per pixel.
    std::vector<RGB8> colors(const LinearImage& image, std::int64_t count,
                             const std::vector<bool>* excluded = nullptr) const;

    // The distinct sRGB colours of the pixels not excluded, by increasing packed value R·65536 + G·256 + B.
    static std::vector<Sample> samples(const LinearImage& image, const std::vector<bool>* excluded = nullptr);
    // Median cut (byError false) or variance cut (byError true) into at most `count` groups.
    static Groups cut(const std::vector<Sample>& samples, std::int64_t count, bool byError);
    // Where a median cut splits members already sorted along its axis.
    static std::int64_t medianSplit(std::span<const std::int64_t> members,
                                    const std::vector<Sample>& samples);
    // Where a variance cut splits members already sorted along its axis (the least total error).
    static std::int64_t leastErrorSplit(std::span<const std::int64_t> members,
                                        const std::vector<Sample>& samples);
    // Groups from an octree of depth 8 reduced from its lightest nodes; may give fewer than `count`.
    static Groups octree(const std::vector<Sample>& samples, std::int64_t count);
    // At most 12 passes of k-means from the seed groups; the last pass's clusters, empty ones included.
    static Groups kMeans(const std::vector<Sample>& samples, const Groups& seeds);
    // The position in `order` of the nearest centre: searched outward from the sample's lightness, upward
    // first, each side stopping once lightness alone is too far; the first centre met wins a tie.
    static std::int64_t nearest(const ColorSpace::Lab& sample, std::span<const std::int64_t> order,
                                std::span<const float> lightness, std::span<const ColorSpace::Lab> centres);
};

std::string_view rawValue(PaletteBuilder::Method method);
std::optional<PaletteBuilder::Method> paletteMethodFromRawValue(std::string_view raw);

} // namespace radidu
