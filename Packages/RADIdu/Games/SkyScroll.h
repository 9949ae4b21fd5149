#pragma once
// How a game's two sky layers drift: per second, as a fraction of a layer's size; the front layer shows
// the back one through its transparent index. Throws nothing.

#include <cstdint>

namespace radidu {

struct SkyScroll {
    double backSpeed = 0;
    double frontSpeed = 0;
    std::uint8_t frontTransparentIndex = 0;

    bool operator==(const SkyScroll&) const = default;
};

} // namespace radidu
