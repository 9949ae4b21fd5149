#pragma once
// Helpers shared by the image-conversion tests: the games' palettes as shipped beside the test binary, a
// brute-force nearest-colour search, and a small photo-like picture.

#include "RADIdu/Imaging/ColorQuantizer.h"
#include "RADIdu/Imaging/ColorSpace.h"
#include "RADIdu/Model/Palette.h"
#include "RADIdu/Model/RGBAImage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace radidu::testing {

inline std::filesystem::path resourcesFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "RADIdu_RADIdu";
}

// "Quake" or "HexenII".
inline Palette gamePalette(const std::string& game) {
    std::ifstream file(resourcesFolder() / "Games" / game / "palette.lmp", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    return Palette::fromData(bytes);
}

inline std::set<std::uint8_t> indices(int first, int last) {
    std::set<std::uint8_t> out;
    for (int i = first; i <= last; ++i)
        out.insert(static_cast<std::uint8_t>(i));
    return out;
}

// The allowed entry nearest to `lab` by measuring every one: smallest distance, then lowest palette index.
inline std::uint8_t bruteForceIndex(const ColorQuantizer& quantizer, const ColorSpace::Lab& lab) {
    std::uint8_t best = 0;
    float bestDistance = INFINITY;
    for (const auto& entry : quantizer.entries()) {
        const float d = ColorSpace::squaredDistance(entry.lab, lab);
        if (d < bestDistance || (d == bestDistance && entry.index < best)) {
            best = entry.index;
            bestDistance = d;
        }
    }
    return best;
}

// Gradients, a hard-edged disc and noise, from a fixed seed.
inline RGBAImage photoLike(std::int64_t side, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, 6.0f);
    RGBAImage::Bytes bytes(static_cast<std::size_t>(side * side * 4));
    for (std::int64_t y = 0; y < side; ++y)
        for (std::int64_t x = 0; x < side; ++x) {
            const float fx = static_cast<float>(x) / static_cast<float>(side);
            const float fy = static_cast<float>(y) / static_cast<float>(side);
            float c[3] = {40 + 180 * fy + 30 * std::sin(7 * fx), 90 + 100 * fx * fy, 200 - 150 * fy};
            if ((fx - 0.5f) * (fx - 0.5f) + (fy - 0.4f) * (fy - 0.4f) < 0.05f) {
                c[0] = 220;
                c[1] = 60 + 100 * fx;
                c[2] = 40;
            }
            const auto at = static_cast<std::size_t>((y * side + x) * 4);
            for (std::size_t k = 0; k < 3; ++k)
                bytes[at + k] = static_cast<std::uint8_t>(std::clamp(c[k] + noise(random), 0.0f, 255.0f));
            bytes[at + 3] = 255;
        }
    return RGBAImage(side, side, std::move(bytes));
}

} // namespace radidu::testing
