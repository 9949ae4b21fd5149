#pragma once
// How a game draws a texture: the classification every game profile gives a texture name. Throws nothing.

#include <cstdint>

namespace radidu {

enum class SurfaceKind : std::uint8_t {
    solid,
    liquid,            // drawn warped, never glowing
    sky,               // two scrolling layers, never glowing
    animated,          // a frame of a normal animation
    alternateAnimated, // a frame of an alternate animation
    randomTiled,       // one of a set the game picks from at random per surface
    transparent,       // see-through at the transparent palette index
    other,             // none of the games' classifications yields it
};

// Random tiles are not animations.
constexpr bool isAnimated(SurfaceKind kind) {
    return kind == SurfaceKind::animated || kind == SurfaceKind::alternateAnimated;
}

} // namespace radidu
