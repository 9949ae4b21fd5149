/*
 * Adds the behaviour every game profile shares on top of its virtual answers. Frame lookup and the
 * two capability accessors go through the protected as-hooks. The fullbright test joins the
 * profile's fullbright range with its transparent index.
 */
#include "RADIdu/Games/GameProfile.h"

#include "RADIdu/Games/NameMarkedTransparency.h"
#include "RADIdu/Games/NamedFrameAnimations.h"

namespace radidu {

std::optional<AnimationFrame> GameProfile::animationFrame(const LumpFacts& facts) const {
    const auto* frames = namedFrames();
    // A profile without named frames yields no frame, whatever the lump's name.
    return frames ? frames->animationFrame(facts.name) : std::nullopt;
}

const NamedFrameAnimations* GameProfile::namedFrames() const {
    return asNamedFrames();
}

const NameMarkedTransparency* GameProfile::transparencyByName() const {
    return asNameMarkedTransparency();
}

NameRules GameProfile::nameRules() const {
    return NameRules(*this);
}

ReadOptions GameProfile::readOptions(const TextureContainerFormat& format) const {
    return ReadOptions{toleratedTextureLumpTypes(format.id())};
}

bool GameProfile::isFullbright(std::uint8_t index, SurfaceKind kind) const {
    const auto range = fullbrightRange();
    if (!range || !range->contains(index)) return false;
    const auto transparent = transparentIndex();
    // With a range covering 255 and transparent index 255, index 255 glows on a solid texture but
    // not on a transparent one.
    return !(kind == SurfaceKind::transparent && transparent && *transparent == index);
}

} // namespace radidu
