#include "RADIdu/Imaging/MipmapGenerator.h"

#include "RADIdu/Imaging/Resampler.h"
#include "RADIdu/Model/Precondition.h"

namespace radidu {

std::vector<IndexedImage> MipmapGenerator::mips(LinearImage image, std::int64_t levels,
                                                const ColorQuantizer& quantizer, DitherMethod dither,
                                                float strength,
                                                std::optional<std::uint8_t> transparentIndex) {
    precondition(levels >= 0, "a mip chain cannot have a negative number of levels");
    std::vector<IndexedImage> result;
    LinearImage level = std::move(image);
    for (std::int64_t n = 0; n < levels; ++n) {
        if (n > 0) level = Resampler::halve(level);
        if (transparentIndex && level.alpha) {
            auto split = level.separated(0.5f);
            result.push_back(quantizer.quantize(
                split.colors, dither, strength,
                ColorQuantizer::Transparency{std::move(split.transparent), *transparentIndex}));
        } else {
            result.push_back(quantizer.quantize(level, dither, strength, std::nullopt));
        }
    }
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
