#include "Import/MapImport.h"

#include <QCoreApplication>

namespace texelforge {

namespace {
bool sameGame(const MapImport::ProfilePointer& a, const MapImport::ProfilePointer& b) {
    return a == b || (a && b && a->id() == b->id());
}
} // namespace

std::optional<MapNote> MapImport::note(std::int64_t added) const {
    const QStringList lines = failures + notes;
    if (lines.isEmpty()) return std::nullopt;
    MapNote made;
    made.title = added > 0
                     ? QCoreApplication::translate("MapImport", "%n textures were added",
                                                   "Title of the note after adding the textures of maps",
                                                   static_cast<int>(added))
                     : QCoreApplication::translate("MapImport", "No textures were added");
    made.message = lines.join(QStringLiteral("\n\n"));
    return made;
}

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
