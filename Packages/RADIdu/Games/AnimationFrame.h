#pragma once
// One frame that a texture name stands for: +0lava is normal frame 0 of lava, +alava alternate frame 0,
// and Half-Life's -0rock random tile 0 of rock. Throws nothing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace radidu {

struct AnimationFrame {
    enum class Variant : std::uint8_t { normal, alternate };
    // Timed frames follow each other; of random ones the game picks one per surface.
    enum class Cycle : std::uint8_t { timed, random };
    static constexpr std::array<Variant, 2> allVariants = {Variant::normal, Variant::alternate};

    std::string base; // the name without its marker, in the name's letter case
    Variant variant = Variant::normal;
    std::int64_t index = 0;
    Cycle cycle = Cycle::timed;

    bool operator==(const AnimationFrame&) const = default;
    std::size_t hashValue() const;
};

} // namespace radidu

template <> struct std::hash<radidu::AnimationFrame> {
    std::size_t operator()(const radidu::AnimationFrame& frame) const { return frame.hashValue(); }
};
