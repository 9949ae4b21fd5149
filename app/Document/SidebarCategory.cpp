/*
 * Gives each sidebar case its raw value, title and symbol name. The seven kind-based cases are
 * handed to the matching TextureCategory, while the other five are decided elsewhere by findings
 * or maps. allCases fixes the order that fromRawValue searches, and contents builds the per-game
 * list from the game profile.
 */
#include "Document/SidebarCategory.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include <QCoreApplication>

#include <algorithm>

namespace texelforge {

using radidu::SurfaceKind;
using texelforgekit::TextureCategory;

// Enum order; fromRawValue searches it front to back.
const std::array<SidebarCategory, 12> SidebarCategory::allCases = {
    all,         solid, liquid,         sky,        animated,     transparent,
    randomTiles, other, needsAttention, usedByMaps, unusedByMaps, missingFromWAD};

namespace {

// The texture category of the same name, for the seven cases that have one.
std::optional<TextureCategory> textureCategory(SidebarCategory category) {
    switch (category.value()) {
    case SidebarCategory::solid:
        return TextureCategory::solid;
    case SidebarCategory::liquid:
        return TextureCategory::liquid;
    case SidebarCategory::sky:
        return TextureCategory::sky;
    case SidebarCategory::animated:
        return TextureCategory::animated;
    case SidebarCategory::transparent:
        return TextureCategory::transparent;
    case SidebarCategory::randomTiles:
        return TextureCategory::randomTiles;
    case SidebarCategory::other:
        return TextureCategory::other;
    default:
        return std::nullopt;
    }
}

} // namespace

// A linear search that builds each case's raw value in turn; an unknown or differently cased
// string gives none.
std::optional<SidebarCategory> SidebarCategory::fromRawValue(std::string_view rawValue) {
    for (const SidebarCategory category : allCases) {
        if (category.rawValue() == rawValue) return category;
    }
    return std::nullopt;
}

std::string SidebarCategory::rawValue() const {
    switch (value_) {
    case all:
        return "all";
    case needsAttention:
        return "needsAttention";
    case usedByMaps:
        return "usedByMaps";
    case unusedByMaps:
        return "unusedByMaps";
    case missingFromWAD:
        return "missingFromWAD";
    default:
        // Only the seven kind-based cases reach this branch, so the optional always holds a value.
        return textureCategory(*this)->rawValue();
    }
}

QString SidebarCategory::title() const {
    switch (value_) {
    case all:
        return QCoreApplication::translate("SidebarCategory", "All Textures");
    case needsAttention:
        return QCoreApplication::translate("SidebarCategory", "Needs Attention");
    case usedByMaps:
        //: Sidebar, under Maps: textures the connected maps use
        return QCoreApplication::translate("SidebarCategory", "Used");
    case unusedByMaps:
        //: Sidebar, under Maps: textures no connected map uses
        return QCoreApplication::translate("SidebarCategory", "Unused");
    case missingFromWAD:
        //: Sidebar, under Maps: textures the maps use that the WAD lacks
        return QCoreApplication::translate("SidebarCategory", "Missing");
    default:
        // As in rawValue, only cases that textureCategory maps reach this branch.
        return textureCategory(*this)->title();
    }
}

QString SidebarCategory::symbol() const {
    switch (value_) {
    case all:
        return QStringLiteral("square.grid.2x2");
    case solid:
        return QStringLiteral("square.split.2x2");
    case liquid:
        return QStringLiteral("water.waves");
    case sky:
        return QStringLiteral("cloud");
    case animated:
        return QStringLiteral("play.rectangle");
    case transparent:
        return QStringLiteral("checkerboard.rectangle");
    case randomTiles:
        return QStringLiteral("dice");
    case other:
        return QStringLiteral("doc");
    case needsAttention:
        return QStringLiteral("exclamationmark.triangle");
    case usedByMaps:
        return QStringLiteral("map");
    case unusedByMaps:
        return QStringLiteral("circle.dashed");
    case missingFromWAD:
        return QStringLiteral("questionmark.square.dashed");
    }
    // Reached only for a value outside the enum, which gives an empty name.
    return {};
}

bool SidebarCategory::contains(SurfaceKind kind) const {
    // all matches every kind; it has no texture category of its own.
    if (value_ == all) return true;
    // The finding- and map-based cases have no texture category and so contain no kind.
    const auto category = textureCategory(*this);
    return category && *category == TextureCategory(kind);
}

std::vector<SidebarCategory> SidebarCategory::contents(const radidu::GameProfile& profile) {
    // needsAttention and the map cases are never offered here. For a profile with random tiling
    // and transparency by name, the result is all, solid, liquid, sky, animated, transparent,
    // randomTiles, other.
    std::vector<SidebarCategory> result = {all, solid, liquid, sky, animated, transparent, other};
    if (profile.hasRandomTiling())
        result.insert(std::find(result.begin(), result.end(), SidebarCategory(transparent)) + 1, randomTiles);
    // Without transparency by name, transparent is dropped, and a game with random tiling then
    // shows randomTiles right after animated.
    if (!profile.transparencyByName()) std::erase(result, SidebarCategory(transparent));
    return result;
}

} // namespace texelforge
