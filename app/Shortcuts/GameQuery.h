#pragma once
// The games a game parameter offers and the games named by identifiers, from the standard game registry,
// which never changes: safe on any thread. Unknown identifiers are dropped. Throws nothing.

#include "Shortcuts/GameEntity.h"

#include <QStringList>

#include <vector>

namespace texelforge {

struct GameQuery {
    // In the order of the identifiers; an identifier no game has is left out.
    std::vector<GameEntity> entities(const QStringList& identifiers) const;
    // Every game of the registry, in its order (Quake, Hexen II, Half-Life).
    std::vector<GameEntity> suggestedEntities() const;
};

} // namespace texelforge
