#pragma once
// The seven groups that sidebars, sheets, previews and actions list textures in, in the order of their
// sections, with their localised titles and the mapping from a game's surface kinds. Throws nothing.

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/LumpFacts.h"

#include <QString>

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace texelforgekit {

class TextureCategory {
public:
    enum Value : std::uint8_t { solid, liquid, sky, animated, transparent, randomTiles, other };

    static const std::array<TextureCategory, 7> allCases;

    constexpr TextureCategory(Value value) : value_(value) {}
    explicit TextureCategory(radidu::SurfaceKind kind);
    // None for any string that is not a raw value.
    static std::optional<TextureCategory> fromRawValue(std::string_view rawValue);

    constexpr Value value() const { return value_; }
    std::string rawValue() const;
    // Looked up in the kit's translations, the English title as the source text.
    QString title() const;

    // Other when the lump is no mip texture (the facts carry no texture size); else by the game's kind.
    static TextureCategory of(const radidu::LumpFacts& facts, const radidu::GameProfile& profile);
    static TextureCategory of(const radidu::Lump& lump, const radidu::GameProfile& profile);
    // How to draw a lump: other when it is no mip texture.
    static radidu::SurfaceKind kind(const radidu::Lump& lump, const radidu::GameProfile& profile);
    // The lumps in each category; categories without lumps have no entry.
    static std::map<TextureCategory, std::int64_t> counts(const std::vector<radidu::Lump>& lumps,
                                                          const radidu::GameProfile& profile);

    // Ordered as the sections are.
    constexpr auto operator<=>(const TextureCategory&) const = default;

private:
    Value value_;
};

} // namespace texelforgekit

template <> struct std::hash<texelforgekit::TextureCategory> {
    std::size_t operator()(texelforgekit::TextureCategory category) const noexcept {
        return std::hash<std::uint8_t>{}(category.value());
    }
};
