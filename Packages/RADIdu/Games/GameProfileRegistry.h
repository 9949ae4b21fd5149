#pragma once
// The game profiles in a fixed order: the first is the default and wins ties in detection. Stored game
// identifiers are turned back into profiles here, and an unknown identifier falls back to the default.
// Throws nothing; an empty list of profiles stops the process.

#include "RADIdu/Formats/TextureContainerFormat.h"
#include "RADIdu/Games/GameProfile.h"

#include <memory>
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

private:
    std::vector<ProfilePointer> profiles_;
};

} // namespace radidu
