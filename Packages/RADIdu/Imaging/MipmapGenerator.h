#pragma once
// Chains of quantised mip levels: each level the box-halved previous one, matched to a palette. A negative
// level count stops the program; nothing throws.

#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Imaging/DitherMethod.h"
#include "RADIdu/Imaging/LinearImage.h"
#include "RADIdu/Model/IndexedImage.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/RGBAImage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace radidu {

struct MipmapGenerator {
    MipmapGenerator() = delete;

    // `levels` levels from a linear picture, each dithered alike. With a transparent index, a level that has
    // an alpha plane is split at alpha 0.5 and its see-through pixels get that index. Taken by value, so that
    // a caller done with its picture can move it in instead of copying it. On a large picture level 0 is
    // quantised on the shared thread pool beside the others.
    static std::vector<IndexedImage> mips(LinearImage image, std::int64_t levels,
                                          const ColorQuantizer& quantizer, DitherMethod dither,
                                          float strength, std::optional<std::uint8_t> transparentIndex);

    // The same as mips() of LinearImage(picture) without its alpha plane and without a transparent index; on
    // a large picture level 0 starts at once from the picture's bytes while the others wait for its decoding.
    static std::vector<IndexedImage> mips(const RGBAImage& picture, std::int64_t levels,
                                          const ColorQuantizer& quantizer, DitherMethod dither,
                                          float strength);

    // The given image as level 0, then levels halved from its colours in this palette and matched without
    // dithering. Fewer than 2 levels give the image alone.
    static std::vector<IndexedImage> mips(const IndexedImage& image, const Palette& palette,
                                          std::int64_t levels, const ColorQuantizer& quantizer);
};

} // namespace radidu
