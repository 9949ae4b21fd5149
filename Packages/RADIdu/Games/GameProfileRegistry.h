#pragma once
// The game profiles in a fixed order: the first is the default and wins ties in detection. Stored game
// identifiers are turned back into profiles here, and an unknown identifier falls back to the default.
// Throws nothing; an empty list of profiles stops the process.

#include "RADIdu/Formats/MAP/MapFile.h"
#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Games/GameProfile.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace radidu {

class GameProfileRegistry {
public:
    using ProfilePointer = std::shared_ptr<const GameProfile>;

    // Precondition: profiles is not empty.
    explicit GameProfileRegistry(std::vector<ProfilePointer> profiles);

    // Quake, Hexen II, Half-Life; made once, on first use.
    static const GameProfileRegistry& standard();

    const std::vector<ProfilePointer>& profiles() const { return profiles_; }
    const ProfilePointer& defaultProfile() const { return profiles_.front(); }
    // The first profile with exactly this id (letter case counts); null when none has it.
    ProfilePointer profile(const std::string& id) const;
    // profile(id), else the default.
    ProfilePointer resolve(const std::string& id) const;
    // The profiles whose WADs use this format, in registry order.
    std::vector<ProfilePointer> games(const std::string& forFormat) const;
    // Every profile's tolerated texture lump types for the format, merged: for reading before the game is
    // known.
    ReadOptions readOptions(const TextureContainerFormat& format) const;

    // The game of a WAD: never fails; the first game wins when nothing speaks for another.
    ProfilePointer detectGame(const TextureContainer& container) const;
    ProfilePointer detectGame(const TextureDirectory& directory) const;
    // The game of a compiled map from its clues; null when undecided or unreadable.
    ProfilePointer detectGameInMap(std::span<const std::uint8_t> map) const;
    // The game of a map source from its world entity's keys alone; null when undecided.
    ProfilePointer detectGame(const MapFile& map) const;

    // How much neighbouring pixels differ in colour under the palette; none when the pixels are unreadable.
    static std::optional<double> roughness(const IndexedImage& image, const Palette& palette);
    // The mean absolute channel difference of two palettes, 0 to 255.
    static double meanChannelDifference(const Palette& a, const Palette& b);
    // Whether the models lump, read as entries of entrySize bytes, has face ranges that fit faceCount.
    static bool modelsFitFaces(std::span<const std::uint8_t> models, std::int64_t entrySize, std::int64_t faceCount);

    struct DetectionInput; // what the WAD tests look at

private:
    ProfilePointer detectGame(const std::string& formatID, const DetectionInput& input) const;
    ProfilePointer byWorldspawnKeys(const std::set<std::string>& keys) const;

    std::vector<ProfilePointer> profiles_;
};

} // namespace radidu
