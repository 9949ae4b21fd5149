#pragma once
// The textures read from compiled maps for a new window or an import: each texture with the game of the map
// it came from, the game of the whole result, and sentences for the user on maps that lack something or
// cannot be read. A value; the reading itself lives beside it.

#include "Import/MapNote.h"

#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/UUID.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace texelforge {

struct MapImport {
    using ProfilePointer = radidu::GameProfileRegistry::ProfilePointer;

    // In map order and, within a map, in the map's order.
    std::vector<radidu::Lump> textures;
    // The game detected for the map each texture came from, by texture id.
    std::unordered_map<radidu::UUID, ProfilePointer> textureGames;
    // The game of the first map that gave textures; the standard registry's default while none did.
    ProfilePointer game = radidu::GameProfileRegistry::standard().defaultProfile();
    // On readable maps: textures they lack, entries left empty, damaged textures, no textures at all.
    QStringList notes;
    // One sentence per file that cannot be read as a map.
    QStringList failures;

    // The note to show after `added` of the textures were added: none when there are no failures and no
    // notes, else the count in the title and the failures, then the notes, one paragraph each.
    std::optional<MapNote> note(std::int64_t added) const;

    // Games compare by identifier.
    bool operator==(const MapImport& other) const;
};

} // namespace texelforge
