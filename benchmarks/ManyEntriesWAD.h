#pragma once
// A WAD2 whose directory has a million entries, the cost of the directory alone: every entry a lump of
// 16 bytes of the mip-texture type (too small for a texture header, so each reads as a plain lump), named
// "e0" … "e999999" (about 48 MB). With `textures`, every entry is instead an 8×8 texture of 125 bytes, named
// "t0" … "t999999" (about 160 MB): the cost of a directory whose every entry a reader classifies, sorts and
// checks. Written directly, in a temporary folder of its own that goes with it.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace benchsupport {

struct ManyEntriesWAD {
    static constexpr std::int64_t entries = 1'000'000;
    static constexpr std::int64_t lumpSize = 16;
    std::filesystem::path folder;
    std::filesystem::path wad;

    explicit ManyEntriesWAD(const std::string& folderPrefix, bool textures = false) {
        folder = std::filesystem::temp_directory_path() / (folderPrefix + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        wad = folder / "entries.wad";
        // A texture's header, 64 + 16 + 4 + 1 pixels, and padding to a multiple of 4.
        const std::int64_t textureSize = 40 + 85, textureStep = 128;
        const std::int64_t step = textures ? textureStep : lumpSize;
        const std::int64_t directoryAt = 12 + entries * step;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(directoryAt + entries * 32), 0);
        const auto put = [&](std::int64_t at, std::int64_t value) {
            for (int i = 0; i < 4; ++i)
                bytes[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        bytes[0] = 'W', bytes[1] = 'A', bytes[2] = 'D', bytes[3] = '2';
        put(4, entries);
        put(8, directoryAt);
        for (std::int64_t i = 0; i < entries; ++i) {
            const std::int64_t lump = 12 + i * step;
            const std::int64_t size = textures ? textureSize : lumpSize;
            const std::string name = (textures ? "t" : "e") + std::to_string(i);
            for (std::int64_t b = 0; b < size; ++b)
                bytes[static_cast<std::size_t>(lump + b)] = static_cast<std::uint8_t>(i + b);
            if (textures) {
                std::fill_n(bytes.begin() + lump, 16, std::uint8_t(0));
                std::copy(name.begin(), name.end(), bytes.begin() + lump);
                put(lump + 16, 8);
                put(lump + 20, 8);
                put(lump + 24, 40);
                put(lump + 28, 40 + 64);
                put(lump + 32, 40 + 80);
                put(lump + 36, 40 + 84);
            }
            const std::int64_t entry = directoryAt + i * 32;
            put(entry, lump);
            put(entry + 4, size);
            put(entry + 8, size);
            bytes[static_cast<std::size_t>(entry + 12)] = 0x44;
            std::copy(name.begin(), name.end(), bytes.begin() + entry + 16);
        }
        std::ofstream(wad, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ~ManyEntriesWAD() { std::filesystem::remove_all(folder); }
    ManyEntriesWAD(const ManyEntriesWAD&) = delete;
    ManyEntriesWAD& operator=(const ManyEntriesWAD&) = delete;
};

} // namespace benchsupport
