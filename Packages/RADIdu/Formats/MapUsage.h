#pragma once
// A WAD's texture names compared with the maps that use them (compiled maps, MAP and RMF sources): which
// of the WAD's textures each map uses, and which names the maps use that the WAD lacks. Names compare
// by full lower-casing; a map that uses one frame of an animation uses every frame of it in the WAD.
// Reading a map throws WADError; comparing throws nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace radidu {

class GameProfile;

struct MapUsage {
    // What the comparison needs of one map.
    struct Map {
        std::string name;                      // for display, as the caller gave it
        std::vector<std::string> textureNames; // in the reader's order, repeats possible
        std::vector<std::string> wadPaths;     // as the map lists them; never opened here

        // A compiled map (also one of a refused kind, which throws unsupportedFormat), an RMF source or
        // MAP text, by the first that the bytes look like. Throws the chosen reader's WADError.
        static Map read(std::span<const std::uint8_t> data, std::string name);

        bool operator==(const Map&) const = default;
    };

    // A name the maps use that the WAD lacks, spelled as first met, with the positions of the maps using
    // it, ascending, each once.
    struct Missing {
        std::string name;
        std::vector<std::int64_t> maps;

        bool operator==(const Missing&) const = default;
        std::size_t hashValue() const;
    };

    std::vector<Map> maps; // as given, maps without names included
    // Lower-cased WAD texture name -> positions of the maps using it, ascending, each once; names no map
    // uses have no entry.
    std::unordered_map<std::string, std::vector<std::int64_t>> usedBy;
    // In the order first met, map by map.
    std::vector<Missing> missing;

    MapUsage() = default;
    // `profile` tells animation frames apart by name.
    MapUsage(const std::vector<std::string>& textureNames, std::vector<Map> compared,
             const GameProfile& profile);

    bool isUsed(const std::string& name) const;
    // The maps using the name, in position order; empty when none does.
    std::vector<Map> mapsUsing(const std::string& name) const;

    bool operator==(const MapUsage&) const = default;
};

} // namespace radidu

template <> struct std::hash<radidu::MapUsage::Missing> {
    std::size_t operator()(const radidu::MapUsage::Missing& missing) const { return missing.hashValue(); }
};
