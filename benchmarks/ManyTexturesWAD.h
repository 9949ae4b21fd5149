#pragma once
// The WAD the thumbnailer's and the previewer's benchmarks share: 4,096 textures "wall0" … of 64 × 64 with
// four levels (22.6 MB), in a temporary folder of its own that goes with it.

#include "RADIdu/Formats/WAD2/WAD2Format.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchsupport {

struct ManyTexturesWAD {
    std::filesystem::path folder;
    std::filesystem::path wad;

    // The folder is named `folderPrefix` and the process's id.
    explicit ManyTexturesWAD(const std::string& folderPrefix) {
        using namespace radidu;
        folder = std::filesystem::temp_directory_path() / (folderPrefix + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::vector<Lump> lumps;
        lumps.reserve(4096);
        for (int t = 0; t < 4096; ++t) {
            std::vector<IndexedImage> mips;
            for (int level = 0; level < 4; ++level) {
                const std::int64_t side = 64 >> level;
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side));
                for (std::size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = static_cast<std::uint8_t>(i * 13 + static_cast<std::size_t>(t));
                mips.emplace_back(side, side, std::move(pixels));
            }
            lumps.emplace_back("wall" + std::to_string(t), MipTexture(std::move(mips), std::nullopt));
        }
        wad = folder / "many.wad";
        WAD2Format().write(TextureContainer(lumps, "wad2", "quake"), wad);
    }
    ~ManyTexturesWAD() { std::filesystem::remove_all(folder); }
    ManyTexturesWAD(const ManyTexturesWAD&) = delete;
    ManyTexturesWAD& operator=(const ManyTexturesWAD&) = delete;
};

} // namespace benchsupport
