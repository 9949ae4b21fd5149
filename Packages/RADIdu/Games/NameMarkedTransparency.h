#pragma once
// A game profile whose see-through textures are told by a name marker (Quake, Half-Life). Throws nothing.

#include "RADIdu/Games/GameProfile.h"

namespace radidu {

class NameMarkedTransparency : public virtual GameProfile {
public:
    // The name that makes a texture see-through: a solid texture gains the "{" marker (cut to the longest
    // name), a see-through one keeps its name; nothing when renaming cannot (liquids, skies, frames).
    virtual std::optional<std::string> transparentName(const std::string& name) const;

protected:
    const NameMarkedTransparency* asNameMarkedTransparency() const override { return this; }
};

} // namespace radidu
