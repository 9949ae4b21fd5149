#pragma once
// A random 128-bit identifier: how a window tells its textures apart through edits.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace radidu {

class UUID {
public:
    // A new random (version 4) identifier.
    UUID();
    static UUID fromBytes(const std::array<std::uint8_t, 16>& bytes);

    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
    // Upper-case 8-4-4-4-12 text.
    std::string string() const;

    bool operator==(const UUID&) const = default;
    auto operator<=>(const UUID&) const = default;

private:
    struct NoInit {};
    explicit UUID(NoInit) {}
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace radidu

template <> struct std::hash<radidu::UUID> {
    std::size_t operator()(const radidu::UUID& id) const noexcept {
        std::uint64_t a = 0, b = 0;
        for (int i = 0; i < 8; ++i) a = (a << 8) | id.bytes()[static_cast<std::size_t>(i)];
        for (int i = 8; i < 16; ++i) b = (b << 8) | id.bytes()[static_cast<std::size_t>(i)];
        return static_cast<std::size_t>(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};
