#pragma once
// The working image of conversion: linear-light RGB premultiplied by alpha, 3 floats per pixel row after row
// from the top, with an optional alpha plane (absent when every pixel is opaque). A value compared by
// content. Breaking the size invariants stops the program; nothing throws.

#include "RADIdu/Model/RGBAImage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace radidu {

struct LinearImage {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Exactly 3 * width * height values.
    std::vector<float> pixels;
    // Exactly width * height opacities in 0 ... 1, when present.
    std::optional<std::vector<float>> alpha;

    LinearImage() = default;
    // Precondition: the counts above.
    LinearImage(std::int64_t width, std::int64_t height, std::vector<float> pixels,
                std::optional<std::vector<float>> alpha = std::nullopt);
    // Decodes a picture through ColorSpace::linearTable, premultiplying each colour by its alpha.
    explicit LinearImage(const RGBAImage& image);

    std::int64_t pixelCount() const { return width * height; }

    // Decodes `count` RGBA pixels into 3 * count linear values exactly as the constructor from a picture
    // does; whether they were all opaque.
    static bool decode(const std::uint8_t* rgba, std::size_t count, float* into);

    struct Separated;
    // The opaque colours and a mask of the pixels whose alpha is below the threshold. Those keep their
    // premultiplied colour; every other pixel is un-premultiplied (capped at 1). The colours have no alpha.
    Separated separated(float threshold) const;

    // The centred window of at most the given size; the alpha plane, if any, is cropped alike.
    LinearImage cropped(std::int64_t toWidth, std::int64_t toHeight) const;

    bool operator==(const LinearImage&) const = default;
};

struct LinearImage::Separated {
    LinearImage colors;
    std::vector<bool> transparent;
};

} // namespace radidu
