#pragma once
// One palette colour: red, green, blue, one byte each. Throws nothing.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace radidu {

struct RGB8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const RGB8&) const = default;
};

} // namespace radidu

template <> struct std::hash<radidu::RGB8> {
    std::size_t operator()(const radidu::RGB8& c) const noexcept {
        return std::hash<std::uint32_t>{}(static_cast<std::uint32_t>(c.r) << 16 |
                                          static_cast<std::uint32_t>(c.g) << 8 | c.b);
    }
};
