#include "RADIdu/Imaging/MipmapGenerator.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Imaging/Resampler.h"
#include "RADIdu/Model/Precondition.h"

#include <iterator>

namespace radidu {

namespace {

// From this many pixels level 0 is quantised beside the others; below it the work saved does not pay for
// waking (or, in a fresh process, starting) the pool's threads.
constexpr std::int64_t parallelPixels = 512 * 512;

// Whether a picture is large enough to make level 0 beside the others, and there is a processor for each
// side: without one, the side that waits for it stalls the other at the end.
bool besideEachOther(std::int64_t pixels) {
    return pixels >= parallelPixels && availableWidth() >= 2;
}

} // namespace

std::vector<IndexedImage> MipmapGenerator::mips(LinearImage image, std::int64_t levels,
                                                const ColorQuantizer& quantizer, DitherMethod dither,
                                                float strength,
                                                std::optional<std::uint8_t> transparentIndex) {
    precondition(levels >= 0, "a mip chain cannot have a negative number of levels");
    const auto quantized = [&](const LinearImage& level) {
        if (transparentIndex && level.alpha) {
            auto split = level.separated(0.5f);
            return quantizer.quantize(split.colors, dither, strength,
                                      ColorQuantizer::Transparency{std::move(split.transparent), *transparentIndex});
        }
        return quantizer.quantize(level, dither, strength, std::nullopt);
    };
    // Levels 1 on are halved from level 0's colours, never from its indices: on a large picture they are
    // made beside level 0 (a quarter of the work against three), each level exactly as alone.
    const auto following = [&](std::vector<IndexedImage>& into) {
        LinearImage level;
        for (std::int64_t n = 1; n < levels; ++n) {
            level = Resampler::halve(n == 1 ? image : level);
            into.push_back(quantized(level));
        }
    };
    std::vector<IndexedImage> result;
    if (levels == 0) return result;
    result.reserve(static_cast<std::size_t>(levels));
    if (levels == 1 || !besideEachOther(image.pixelCount())) {
        result.push_back(quantized(image));
        following(result);
        return result;
    }
    std::optional<IndexedImage> first;
    std::vector<IndexedImage> rest;
    parallelFor(2, [&](std::size_t task) {
        if (task == 0) first.emplace(quantized(image));
        else following(rest);
    });
    result.push_back(std::move(*first));
    std::move(rest.begin(), rest.end(), std::back_inserter(result));
    return result;
}

std::vector<IndexedImage> MipmapGenerator::mips(const RGBAImage& picture, std::int64_t levels,
                                                const ColorQuantizer& quantizer, DitherMethod dither,
                                                float strength) {
    precondition(levels >= 0, "a mip chain cannot have a negative number of levels");
    const auto decoded = [&] {
        LinearImage image(picture);
        image.alpha.reset();
        return image;
    };
    if (levels < 2 || dither != DitherMethod::floydSteinberg ||
        !besideEachOther(picture.width * picture.height))
        return mips(decoded(), levels, quantizer, dither, strength, std::nullopt);
    std::optional<IndexedImage> first;
    std::vector<IndexedImage> rest;
    parallelFor(2, [&](std::size_t task) {
        if (task == 0) {
            first.emplace(quantizer.quantize(picture, dither, strength));
            return;
        }
        // Level 1 straight from the picture's bytes: the whole picture in linear light would be 12 bytes
        // a pixel of fresh memory, slower to touch in a fresh process than all the rest of this side.
        LinearImage level = Resampler::halveColors(picture);
        for (std::int64_t n = 1; n < levels; ++n) {
            if (n > 1) level = Resampler::halve(level);
            rest.push_back(quantizer.quantize(level, dither, strength, std::nullopt));
        }
    });
    std::vector<IndexedImage> result;
    result.reserve(static_cast<std::size_t>(levels));
    result.push_back(std::move(*first));
    std::move(rest.begin(), rest.end(), std::back_inserter(result));
    return result;
}

std::vector<IndexedImage> MipmapGenerator::mips(const IndexedImage& image, const Palette& palette,
                                                std::int64_t levels, const ColorQuantizer& quantizer) {
    std::vector<IndexedImage> result{image};
    if (levels < 2) return result;
    LinearImage level(palette.rgba(image, std::set<std::uint8_t>{}));
    for (std::int64_t n = 1; n < levels; ++n) {
        level = Resampler::halve(level);
        result.push_back(quantizer.quantize(level, DitherMethod::none, 0, std::nullopt));
    }
    return result;
}

} // namespace radidu
