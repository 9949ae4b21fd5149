/*
 * Compares a WAD's texture names with the names that maps use. Map::read picks a reader by what
 * the bytes look like. The constructor lower-cases the WAD's names, groups the WAD's animation
 * frames by base, and then walks the maps in position order. Each name a map uses goes either into
 * usedBy or into missing, and every WAD frame sharing an animation base with that name is also
 * credited. The queries lower-case their argument to match the keys.
 */
#include "RADIdu/Formats/MapUsage.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Formats/BSP/MapTextures.h"
#include "RADIdu/Formats/MAP/MapFile.h"
#include "RADIdu/Formats/RMF/RMFFile.h"
#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/NamedFrameAnimations.h"
#include "RADIdu/Games/UnicodeText.h"

#include <unordered_set>

namespace radidu {

namespace {

// Appends the map's position unless it is already the last one: positions arrive in ascending order.
void addPosition(std::vector<std::int64_t>& positions, std::int64_t map) {
    // The constructor visits maps in ascending position, so a repeat from the same map can only
    // equal the last entry. For example, map 2 using "A" twice leaves [0, 2] unchanged on the
    // second use.
    if (positions.empty() || positions.back() != map) positions.push_back(map);
}

} // namespace

MapUsage::Map MapUsage::Map::read(std::span<const std::uint8_t> data, std::string name) {
    // Checks run compiled map first, then RMF, with MAP text as the fallback. The fallback throws
    // unknownFormat when the text does not start with a brace.
    if (MapTextures::detect(data)) {
        auto names = MapTextures::names(data);
        auto textureNames = std::move(names.embedded);
        // Embedded names come first, then referenced ones; repeats are kept, and the constructor
        // absorbs them.
        textureNames.insert(textureNames.end(), names.referenced.begin(), names.referenced.end());
        return {std::move(name), std::move(textureNames), std::move(names.wadPaths)};
    }
    // An RMF reading carries no WAD list, so wadPaths stays empty.
    if (RMFFile::matches(data)) return {std::move(name), RMFFile::read(data).textureNames, {}};
    auto map = MapFile::read(data);
    return {std::move(name), std::move(map.textureNames), std::move(map.wadPaths)};
}

std::size_t MapUsage::Missing::hashValue() const {
    Hasher hasher;
    // The name's length and the count of positions are mixed in after the bytes. This keeps
    // different splits of the same byte and number sequence from hashing alike.
    hasher.combine(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    hasher.combine(static_cast<std::int64_t>(name.size()));
    hasher.combine(static_cast<std::int64_t>(maps.size()));
    for (const auto map : maps)
        hasher.combine(map);
    return hasher.finalize();
}

MapUsage::MapUsage(const std::vector<std::string>& textureNames, std::vector<Map> compared,
                   const GameProfile& profile)
    : maps(std::move(compared)) {
    std::unordered_set<std::string> wadNames;
    wadNames.reserve(textureNames.size());
    for (const auto& name : textureNames)
        wadNames.insert(UnicodeText::lowercased(name));

    // Every frame of one base in one group, whatever its variant or cycle.
    const auto* named = profile.namedFrames();
    // Both the base and the frame names are lower-cased, so the frame names can be used directly
    // as usedBy keys.
    std::unordered_map<std::string, std::vector<std::string>> framesByBase;
    if (named) {
        for (const auto& name : textureNames)
            if (const auto frame = named->animationFrame(name))
                framesByBase[UnicodeText::lowercased(frame->base)].push_back(UnicodeText::lowercased(name));
    }

    // Maps a lower-cased missing name to its index in missing. The name as first met is the one
    // that is stored.
    std::unordered_map<std::string, std::size_t> missingIndex;
    for (std::size_t m = 0; m < maps.size(); ++m) {
        const auto position = static_cast<std::int64_t>(m);
        for (const auto& name : maps[m].textureNames) {
            std::string key = UnicodeText::lowercased(name);
            if (wadNames.count(key)) {
                addPosition(usedBy[key], position);
            } else if (const auto found = missingIndex.find(key); found != missingIndex.end()) {
                addPosition(missing[found->second].maps, position);
            } else {
                // This is the first time the key is met. Its index is the position the entry is
                // about to take in missing.
                missingIndex.emplace(std::move(key), missing.size());
                missing.push_back({name, {position}});
            }
            // Using one frame of an animation uses all of the WAD's frames of it, even when this one is
            // missing.
            if (!named) continue;
            const auto frame = named->animationFrame(name);
            if (!frame) continue;
            // If the WAD has no frame of this base, nothing is added. Crediting happens even when
            // the frame used is itself missing. Because it reuses the current position,
            // addPosition still keeps each map once.
            if (const auto group = framesByBase.find(UnicodeText::lowercased(frame->base));
                group != framesByBase.end())
                for (const auto& frameName : group->second)
                    addPosition(usedBy[frameName], position);
        }
    }
}

bool MapUsage::isUsed(const std::string& name) const {
    // An entry exists only once some map has used the name, so its presence is enough.
    return usedBy.count(UnicodeText::lowercased(name)) > 0;
}

std::vector<MapUsage::Map> MapUsage::mapsUsing(const std::string& name) const {
    std::vector<Map> result;
    const auto found = usedBy.find(UnicodeText::lowercased(name));
    if (found == usedBy.end()) return result;
    // Positions are indexes into maps, so each Map is copied out in ascending order.
    for (const auto position : found->second)
        result.push_back(maps[static_cast<std::size_t>(position)]);
    return result;
}

} // namespace radidu
