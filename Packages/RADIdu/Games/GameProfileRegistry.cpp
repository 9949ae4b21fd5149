/*
 * Keeps a fixed, non-empty list of shared profiles and answers lookups by scanning it in list
 * order. Lookups find an exact id, fall back to the first profile, filter by default format, or
 * merge every profile's tolerated lump types. The standard registry is a function-local static, so
 * it is built once, on the first call, and its construction is thread-safe.
 */
#include "RADIdu/Games/GameProfileRegistry.h"

#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/HexenIIProfile.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Model/Precondition.h"

namespace radidu {

GameProfileRegistry::GameProfileRegistry(std::vector<ProfilePointer> profiles)
    : profiles_(std::move(profiles)) {
    // Checked here so defaultProfile() can take front() without testing for an empty list.
    precondition(!profiles_.empty(), "a game profile registry needs at least one profile");
    // With these checks, resolve never returns null and no loop here dereferences a null profile.
    for (const auto& profile : profiles_)
        precondition(profile != nullptr, "a game profile registry holds no null profile");
}

const GameProfileRegistry& GameProfileRegistry::standard() {
    static const GameProfileRegistry registry({std::make_shared<QuakeProfile>(),
                                               std::make_shared<HexenIIProfile>(),
                                               std::make_shared<HalfLifeProfile>()});
    return registry;
}

GameProfileRegistry::ProfilePointer GameProfileRegistry::profile(const std::string& id) const {
    for (const auto& candidate : profiles_)
        if (candidate->id() == id) return candidate;
    return nullptr;
}

GameProfileRegistry::ProfilePointer GameProfileRegistry::resolve(const std::string& id) const {
    auto found = profile(id);
    // An unknown or empty id falls back to the first profile.
    return found ? found : defaultProfile();
}

std::vector<GameProfileRegistry::ProfilePointer>
GameProfileRegistry::games(const std::string& forFormat) const {
    std::vector<ProfilePointer> found;
    for (const auto& candidate : profiles_)
        if (candidate->defaultFormatID() == forFormat) found.push_back(candidate);
    return found;
}

ReadOptions GameProfileRegistry::readOptions(const TextureContainerFormat& format) const {
    ReadOptions options;
    for (const auto& candidate : profiles_)
        options.toleratedTextureLumpTypes.merge(candidate->readOptions(format).toleratedTextureLumpTypes);
    return options;
}

} // namespace radidu
