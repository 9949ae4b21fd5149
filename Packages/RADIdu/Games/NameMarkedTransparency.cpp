/*
 * Maps a texture name to its see-through form through the virtual classify and maxNameLength, so
 * each profile's overrides decide every case.
 */
#include "RADIdu/Games/NameMarkedTransparency.h"

#include "RADIdu/Games/UnicodeText.h"

namespace radidu {

std::optional<std::string> NameMarkedTransparency::transparentName(const std::string& name) const {
    switch (classify(name)) {
    case SurfaceKind::solid:
        return std::string(UnicodeText::prefix("{" + name, maxNameLength()));
    case SurfaceKind::transparent:
        return name;
    default:
        return std::nullopt;
    }
}

} // namespace radidu
