/*
 * Builds game entities from the standard profile registry: each profile gives its identifier and
 * its game name, both converted to QString.
 */
#include "Shortcuts/GameQuery.h"

#include "Platform/Text.h"

#include "RADIdu/Games/GameProfileRegistry.h"

namespace texelforge {

namespace {

GameEntity entity(const radidu::GameProfile& profile) {
    return {Text::toQString(profile.id()), Text::toQString(profile.gameName())};
}

} // namespace

std::vector<GameEntity> GameQuery::entities(const QStringList& identifiers) const {
    std::vector<GameEntity> result;
    for (const auto& identifier : identifiers) {
        // Identifiers are looked up as UTF-8; one with no profile adds nothing, so the result can
        // be shorter than the list, and a repeated identifier appears twice.
        if (const auto profile = radidu::GameProfileRegistry::standard().profile(Text::toUTF8(identifier)))
            result.push_back(entity(*profile));
    }
    return result;
}

std::vector<GameEntity> GameQuery::suggestedEntities() const {
    std::vector<GameEntity> result;
    for (const auto& profile : radidu::GameProfileRegistry::standard().profiles())
        result.push_back(entity(*profile));
    return result;
}

} // namespace texelforge
