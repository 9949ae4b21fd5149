#include "Import/MapImport.h"

namespace texelforge {

namespace {
bool sameGame(const MapImport::ProfilePointer& a, const MapImport::ProfilePointer& b) {
    return a == b || (a && b && a->id() == b->id());
}
} // namespace

bool MapImport::operator==(const MapImport& other) const {
    if (textures != other.textures || notes != other.notes || failures != other.failures ||
        !sameGame(game, other.game) || textureGames.size() != other.textureGames.size())
        return false;
    for (const auto& [id, profile] : textureGames) {
        const auto found = other.textureGames.find(id);
        if (found == other.textureGames.end() || !sameGame(profile, found->second)) return false;
    }
    return true;
}

} // namespace texelforge
