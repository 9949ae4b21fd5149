#pragma once
// A texture WAD in memory: its lumps in file order, its format ("wad2", "wad3") and its game.

#include "RADIdu/Model/Lump.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace radidu {

class GameProfile;

struct TextureContainer {
    std::vector<Lump> lumps;
    std::string formatID;
    std::string gameProfileID;

    TextureContainer() = default;
    TextureContainer(std::vector<Lump> contents, std::string format, std::string game)
        : lumps(std::move(contents)), formatID(std::move(format)), gameProfileID(std::move(game)) {}

    // No lumps, in the game's own format: where new documents start.
    static TextureContainer empty(const GameProfile& profile);

    std::optional<std::size_t> indexOf(const UUID& id) const;
    const Lump* lump(const UUID& id) const;

    bool hasSameContent(const TextureContainer& other) const;

    // After a save: maps each lump id of this (the written) container to a lump that reads from `saved`
    // (the container read back from the written file) and, where the bytes are proven equal, keeps the old
    // lineages so the replacement equals the old lump without reading. Absent when the two do not line up.
    std::optional<std::unordered_map<UUID, Lump>> rebased(const TextureContainer& saved) const;
    // The same pairing, for the memory: `saved`, read into memory and read by nothing else yet, lets go of
    // its buffer. The lumps whose bytes are proven equal read them from where this container's lumps do,
    // the others from copies of their own bytes. False, with nothing changed, when the two do not line up
    // or `saved` holds no one buffer in memory.
    bool shareBytes(const TextureContainer& saved) const;

    bool operator==(const TextureContainer& other) const {
        return lumps == other.lumps && formatID == other.formatID && gameProfileID == other.gameProfileID;
    }
};

} // namespace radidu
