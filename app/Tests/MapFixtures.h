#pragma once
// Small maps made in code for the map tests: compiled ones of a BSP29 header and a texture lump, nothing
// else, and MAP sources of one brush whose faces use the textures, with the WADs they list.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace texelforge::test {

struct MapTexture {
    std::string name;
    std::uint32_t side = 16;
    // Every pixel of every level; none: the map only refers to the texture.
    std::optional<std::uint8_t> fill = 0;
};

inline void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline std::vector<std::uint8_t> bsp29(const std::vector<MapTexture>& textures) {
    std::vector<std::vector<std::uint8_t>> records;
    for (const auto& texture : textures) {
        std::vector<std::uint8_t> record(16, 0);
        std::copy(texture.name.begin(),
                  texture.name.begin() + std::min<std::ptrdiff_t>(std::ssize(texture.name), 15),
                  record.begin());
        putU32(record, texture.side);
        putU32(record, texture.side);
        std::uint32_t at = 40;
        for (int level = 0; level < 4; ++level) {
            putU32(record, texture.fill ? at : 0);
            at += (texture.side >> level) * (texture.side >> level);
        }
        if (texture.fill) record.resize(at, *texture.fill);
        records.push_back(std::move(record));
    }
    std::vector<std::uint8_t> lump;
    putU32(lump, static_cast<std::uint32_t>(records.size()));
    std::uint32_t at = 4 + 4 * static_cast<std::uint32_t>(records.size());
    for (const auto& record : records) {
        putU32(lump, at);
        at += static_cast<std::uint32_t>(record.size());
    }
    for (const auto& record : records)
        lump.insert(lump.end(), record.begin(), record.end());

    std::vector<std::uint8_t> out;
    putU32(out, 29);
    const std::uint32_t header = 4 + 15 * 8;
    for (int index = 0; index < 15; ++index) {
        putU32(out, index == 2 ? header : 0);
        putU32(out, index == 2 ? static_cast<std::uint32_t>(lump.size()) : 0);
    }
    out.insert(out.end(), lump.begin(), lump.end());
    return out;
}

// A MAP source: the world entity with its "wad" key (none when empty) and one brush, a face per texture.
inline std::string mapSource(const std::vector<std::string>& textures, const std::string& wads = {}) {
    std::string text = "// Game: Quake\n{\n\"classname\" \"worldspawn\"\n";
    if (!wads.empty()) text += "\"wad\" \"" + wads + "\"\n";
    text += "{\n";
    for (const auto& texture : textures)
        text += "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) " + texture + " 0 0 0 1 1\n";
    text += "}\n}\n";
    return text;
}

inline std::filesystem::path writeBytes(const std::filesystem::path& path,
                                        const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace texelforge::test
