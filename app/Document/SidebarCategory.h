#pragma once
// The filter a window's sidebar and Category menu choose: all textures, one texture category, the
// textures that need attention, or, while maps are compared, the textures the maps use, do not use, or
// lack. The raw value (also the id) is the case's name, compared exactly. Throws nothing.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/SurfaceKind.h"

#include <QString>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace texelforge {

class SidebarCategory {
public:
    enum Value : std::uint8_t {
        all,
        solid,
        liquid,
        sky,
        animated,
        transparent,
        randomTiles,
        other,
        needsAttention,
        usedByMaps,
        unusedByMaps,
        missingFromWAD,
    };

    static const std::array<SidebarCategory, 12> allCases;

    constexpr SidebarCategory(Value value) : value_(value) {}
    static std::optional<SidebarCategory> fromRawValue(std::string_view rawValue);

    constexpr Value value() const { return value_; }
    std::string rawValue() const;
    std::string id() const { return rawValue(); }
    QString title() const;
    // The name of the symbol shown beside the title.
    QString symbol() const;

    // Whether a lump of that kind belongs here by its kind alone; the categories decided by findings and
    // maps hold no kind.
    bool contains(radidu::SurfaceKind kind) const;
    // The content categories the sidebar and the Category menu offer for a game, in order.
    static std::vector<SidebarCategory> contents(const radidu::GameProfile& profile);

    constexpr auto operator<=>(const SidebarCategory&) const = default;

private:
    Value value_;
};

} // namespace texelforge

template <> struct std::hash<texelforge::SidebarCategory> {
    std::size_t operator()(texelforge::SidebarCategory category) const noexcept {
        return std::hash<std::uint8_t>{}(category.value());
    }
};
