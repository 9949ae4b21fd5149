#pragma once
// The picture the image-conversion benchmarks share: 1024 × 1024, photo-like (smooth gradients, noise and
// hard edges), made from a fixed seed, so that their figures can be added up and compared. Other sizes and
// seeds give pictures of the same kind.

#include "RADIdu/Model/RGBAImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace radidu::benchmarks {

inline RGBAImage photo(std::int64_t side = 1024, unsigned seed = 20240917) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 5.0f);
    RGBAImage::Bytes bytes(static_cast<std::size_t>(side * side * 4));
    for (std::int64_t y = 0; y < side; ++y) {
        for (std::int64_t x = 0; x < side; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(side);
            const float fy = static_cast<float>(y) / static_cast<float>(side);
            // A sky-like vertical gradient, a warm diagonal wash and a slow ripple.
            float r = 40 + 150 * fy + 50 * std::sin(6 * fx + 2 * fy);
            float g = 70 + 110 * fy + 40 * std::sin(4 * fy - 3 * fx);
            float b = 180 - 90 * fy + 30 * std::cos(5 * fx * fy);
            // Hard-edged objects: a disc, a band and a checkered block, each with its own shading.
            const float dx = fx - 0.35f, dy = fy - 0.6f;
            if (dx * dx + dy * dy < 0.04f) {
                r = 200 - 120 * dy * 4;
                g = 60 + 80 * dx * 4;
                b = 30;
            }
            if (fx > 0.6f && fx < 0.9f && fy > 0.15f && fy < 0.45f) {
                const bool dark = ((x / 32) + (y / 32)) % 2 == 0;
                r = dark ? 30 + 40 * fx : 220 - 60 * fy;
                g = dark ? 90 : 200;
                b = dark ? 40 + 50 * fy : 120;
            }
            if (std::fabs(fy - 0.85f - 0.05f * std::sin(12 * fx)) < 0.03f) {
                r = 240;
                g = 230 - 100 * fx;
                b = 20 + 200 * fx;
            }
            const auto at = static_cast<std::size_t>((y * side + x) * 4);
            const float channels[3] = {r, g, b};
            for (std::size_t c = 0; c < 3; ++c)
                bytes[at + c] =
                    static_cast<std::uint8_t>(std::clamp(channels[c] + noise(random), 0.0f, 255.0f));
            bytes[at + 3] = 255;
        }
    }
    return RGBAImage(side, side, std::move(bytes));
}

} // namespace radidu::benchmarks
