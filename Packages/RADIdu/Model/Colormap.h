#pragma once
// A game's colormap: for each of 64 light levels (0 brightest, 63 darkest), the palette index that a
// palette index becomes in that light. Level-major: the entry of index i at level l is table[l * 256 + i].
// Throws nothing; malformed data gives no colormap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace radidu {

class Colormap {
public:
    static constexpr std::int64_t levels = 64;
    // The level of normal light (1.0).
    static constexpr std::int64_t normalLevel = 32;
    static constexpr std::int64_t tableSize = levels * 256;

    using Table = std::array<std::uint8_t, tableSize>;

    // The first 16384 bytes of 16384 or 16385 (a trailing byte is ignored); any other size gives none.
    static std::optional<Colormap> fromData(std::span<const std::uint8_t> data);

    Colormap(const Colormap&) = default;
    Colormap& operator=(const Colormap&) = default;
    // Moving shares instead of emptying: a moved-from colormap keeps its table.
    Colormap(Colormap&& other) noexcept : table_(other.table_) {}
    Colormap& operator=(Colormap&& other) noexcept {
        table_ = other.table_;
        return *this;
    }

    const Table& table() const { return *table_; }

    // The entry of paletteIndex at lightLevel, the level clamped to 0 ... 63.
    std::uint8_t index(std::uint8_t paletteIndex, std::int64_t lightLevel) const;
    // The level for a light factor (1.0 normal): 63 at or below 0, 0 at 2 and above, rounding halves up
    // between. A NaN factor gives the normal level.
    static std::int64_t level(double light);

    bool operator==(const Colormap& other) const {
        return table_ == other.table_ || *table_ == *other.table_;
    }
    std::size_t hashValue() const;

private:
    explicit Colormap(std::shared_ptr<const Table> table) : table_(std::move(table)) {}

    // Shared between copies: the table never changes.
    std::shared_ptr<const Table> table_;
};

} // namespace radidu

template <> struct std::hash<radidu::Colormap> {
    std::size_t operator()(const radidu::Colormap& colormap) const { return colormap.hashValue(); }
};
