#include "Shortcuts/GameEntity.h"

namespace texelforge {

QString GameEntity::typeDisplayName() {
    //: Shortcuts: the type of a game parameter
    return tr("Game");
}

} // namespace texelforge
