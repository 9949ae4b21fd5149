#pragma once
// What the system needs from a map source: the textures its brushes use, the WAD files its world entity
// lists and the keys of that world entity. Read from MAP text (also a compiled map's entities lump);
// the RMF reader returns its findings in the same value. Reading throws WADError.

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace radidu {

struct MapFile {
    // Once each, in order of first use, as first written; names differing only in case count as one.
    std::vector<std::string> textureNames;
    // The world entity's WAD list as written: these are data, never resolved or opened here.
    std::vector<std::string> wadPaths;
    // Lower case.
    std::set<std::string> worldspawnKeys;

    // Keys that hold a WAD list.
    static constexpr std::array<std::string_view, 2> wadKeys{"wad", "_wad"};
    // Face names that are editor placeholders, not textures (compared in lower case).
    static constexpr std::array<std::string_view, 1> noTextureNames{"__tb_empty"};

    // Throws unknownFormat for bytes that are not map text, truncated where they end too early or a key
    // lacks its quoted value.
    static MapFile read(std::span<const std::uint8_t> data);

    bool operator==(const MapFile&) const = default;
};

} // namespace radidu
