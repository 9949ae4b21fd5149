#pragma once
// Size changes of linear images: a Lanczos-3 resize whose taps wrap around the edges (textures tile) and the
// 2 × 2 box halving of mip levels. Both work on premultiplied linear light and treat alpha like a colour
// channel. Sizes that break the preconditions stop the program; nothing throws.

#include "RADIdu/Imaging/LinearImage.h"

#include <cstdint>
#include <vector>

namespace radidu {

struct Resampler {
    Resampler() = delete;

    // The taps of one output position along one axis.
    struct Contribution {
        // Source positions, already wrapped into 0 ... source - 1, in tap order.
        std::vector<std::int64_t> indices;
        // One weight per index; they sum to 1.
        std::vector<float> weights;

        bool operator==(const Contribution&) const = default;
    };

    // The image at the new size, or the image itself when the size is unchanged. Precondition: all four
    // sizes above 0. Rows are filtered in parallel.
    static LinearImage resize(const LinearImage& image, std::int64_t width, std::int64_t height);
    // The next mip level: each pixel the average of a 2 × 2 block; an odd last row or column is dropped. An
    // image without pixels comes back as it is.
    static LinearImage halve(const LinearImage& image);
    // The colours of halve(LinearImage(picture)), without an alpha plane, decoded two rows at a time: a
    // large picture's next level without the whole picture in linear light (fresh memory is slow to touch).
    static LinearImage halveColors(const RGBAImage& picture);
    // The Lanczos-3 taps for one axis.
    static std::vector<Contribution> contributions(std::int64_t source, std::int64_t target);
};

} // namespace radidu
