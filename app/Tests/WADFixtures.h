/*
 * Builds small texture containers in memory for the document tests and writes them out as WAD
 * files. textures() makes the container and writeWAD() hands it to the standard format registry,
 * so a test that needs a file on disk calls the first, then the second.
 */
#pragma once
// Small WADs made in code for the document tests.

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Model/TextureContainer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace texelforge::test {

// `count` textures of `side`×`side` pixels with four levels, their pixels following `seed`.
inline radidu::TextureContainer textures(int count, const std::string& format = "wad3",
                                         const std::string& game = "halflife", std::int64_t side = 16,
                                         int seed = 1) {
    std::vector<radidu::Lump> lumps;
    for (int t = 0; t < count; ++t) {
        std::vector<radidu::IndexedImage> mips;
        for (int level = 0; level < 4; ++level) {
            // Each level halves the side with a shift: with side 16 the four levels are 16, 8, 4
            // and 2 pixels square.
            const std::int64_t size = side >> level;
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size));
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(t * 13 + seed));
            mips.emplace_back(size, size, std::move(pixels));
        }
        lumps.emplace_back("TEX" + std::to_string(t), radidu::MipTexture(std::move(mips)));
    }
    return radidu::TextureContainer(std::move(lumps), format, game);
}

inline void writeWAD(const std::filesystem::path& path, const radidu::TextureContainer& container) {
    radidu::FormatRegistry::standard().write(container, path);
}

} // namespace texelforge::test
