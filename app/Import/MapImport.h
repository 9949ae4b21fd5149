#pragma once
// The textures read from compiled maps for a new window or an import: each texture with the game of the map
// it came from, the game of the whole result, and sentences for the user on maps that lack something or
// cannot be read. A value; reading it from files (any thread) never fails as a whole. Also the content
// types of maps that open panels offer. Throws nothing.

#include "Import/MapNote.h"

#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/UUID.h"

#include <QStringList>

#include <cstdint>
#include <filesystem>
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

    // Reads each file once, its textures and its game from the same bytes: a texture met again (the same
    // name ignoring case and the same pixels) is kept once, from the first map; the result takes the game
    // of the first map that gives textures. A file that can't be read or is no map readable here gives one
    // sentence in `failures`; the others are read all the same.
    static MapImport read(const std::vector<std::filesystem::path>& files);

    // The sentence for a map file that could not be read for this error.
    static QString failure(const radidu::WADError& error, const QString& file);

    // MIME types of compiled maps (ours, then those the system knows for the extension "bsp"), and of map
    // sources (ours for "map" and "rmf", then the system's for each). Made once.
    static const QStringList& mapTypes();
    static const QStringList& mapSourceTypes();

    // The note to show after `added` of the textures were added: none when there are no failures and no
    // notes, else the count in the title and the failures, then the notes, one paragraph each.
    std::optional<MapNote> note(std::int64_t added) const;

    // Games compare by identifier.
    bool operator==(const MapImport& other) const;
};

} // namespace texelforge
