#pragma once
// How a game's liquids ripple: displacement as a fraction of the texture's size, sine periods across one
// texture, and phase speed in radians per second. Throws nothing.

namespace radidu {

struct LiquidWarp {
    double amplitude = 0;
    double wavesPerTexture = 0;
    double speed = 0;

    bool operator==(const LiquidWarp&) const = default;
};

} // namespace radidu
