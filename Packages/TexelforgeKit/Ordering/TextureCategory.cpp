/*
 * Maps a game's surface kinds and lumps to seven texture groups, and gives each group a string key
 * and a translated title. The constructor from a surface kind goes through categoryValue. The `of`
 * overloads first send anything that is not a mip texture to `other`, and only then ask the
 * profile to classify. `counts` tallies `of` over a lump list into an ordered map, so iterating it
 * follows the enum's section order. `fromRawValue` inverts `rawValue` by scanning allCases.
 */
#include "TexelforgeKit/Ordering/TextureCategory.h"

#include <QCoreApplication>

namespace texelforgekit {

using radidu::SurfaceKind;

// Listed in enum order, which is also the order the defaulted <=> gives. fromRawValue searches
// only this array, so a new case has to appear here as well as in the switches.
const std::array<TextureCategory, 7> TextureCategory::allCases = {solid,       liquid,      sky,  animated,
                                                                  transparent, randomTiles, other};

namespace {

// Both animated kinds fold into one group, so a category cannot be turned back into the exact
// SurfaceKind.
TextureCategory::Value categoryValue(SurfaceKind kind) {
    switch (kind) {
    case SurfaceKind::solid:
        return TextureCategory::solid;
    case SurfaceKind::liquid:
        return TextureCategory::liquid;
    case SurfaceKind::sky:
        return TextureCategory::sky;
    case SurfaceKind::animated:
    case SurfaceKind::alternateAnimated:
        return TextureCategory::animated;
    case SurfaceKind::randomTiled:
        return TextureCategory::randomTiles;
    case SurfaceKind::transparent:
        return TextureCategory::transparent;
    case SurfaceKind::other:
        return TextureCategory::other;
    }
    // Reached only for a value outside the listed enumerators, such as one cast from a raw
    // integer.
    return TextureCategory::other;
}

} // namespace

TextureCategory::TextureCategory(SurfaceKind kind) : value_(categoryValue(kind)) {}

// A linear search comparing each case's rawValue exactly and case-sensitively, so "Solid" gives
// none.
std::optional<TextureCategory> TextureCategory::fromRawValue(std::string_view rawValue) {
    for (const TextureCategory category : allCases) {
        if (category.rawValue() == rawValue) return category;
    }
    return std::nullopt;
}

// fromRawValue reads these strings back, so renaming one changes which stored strings parse.
std::string TextureCategory::rawValue() const {
    switch (value_) {
    case solid:
        return "solid";
    case liquid:
        return "liquid";
    case sky:
        return "sky";
    case animated:
        return "animated";
    case transparent:
        return "transparent";
    case randomTiles:
        return "randomTiles";
    case other:
        return "other";
    }
    return "other";
}

// Qt looks translations up by the context "TextureCategory" together with the English source text,
// so changing either one loses any existing translation.
QString TextureCategory::title() const {
    switch (value_) {
    case solid:
        return QCoreApplication::translate("TextureCategory", "Solid");
    case liquid:
        return QCoreApplication::translate("TextureCategory", "Liquids");
    case sky:
        return QCoreApplication::translate("TextureCategory", "Sky");
    case animated:
        return QCoreApplication::translate("TextureCategory", "Animated");
    case transparent:
        return QCoreApplication::translate("TextureCategory", "Transparent");
    case randomTiles:
        //: Category: Half-Life's textures whose variants the game picks per surface (-0…-9)
        return QCoreApplication::translate("TextureCategory", "Random Tiles");
    case other:
        return QCoreApplication::translate("TextureCategory", "Other Lumps");
    }
    // Only an out-of-range value gets here, and it yields an empty title rather than a fallback.
    return {};
}

// Works from the facts alone: isTexture decides whether the lump counts as a texture, whereas the
// Lump overload inspects the payload instead.
TextureCategory TextureCategory::of(const radidu::LumpFacts& facts, const radidu::GameProfile& profile) {
    if (!facts.isTexture()) return other;
    return TextureCategory(profile.classify(facts));
}

TextureCategory TextureCategory::of(const radidu::Lump& lump, const radidu::GameProfile& profile) {
    return TextureCategory(kind(lump, profile));
}

// A lump that is not a mip texture never reaches the profile; SurfaceKind::other then maps to the
// other group in the constructor.
SurfaceKind TextureCategory::kind(const radidu::Lump& lump, const radidu::GameProfile& profile) {
    if (!lump.payload().isMipTexture()) return SurfaceKind::other;
    return profile.classify(lump.facts());
}

// operator[] value-initialises a missing count to 0 before the increment, so an empty list gives
// an empty map. For example, two solid lumps and one lump that is not a texture give {solid: 2,
// other: 1}.
std::map<TextureCategory, std::int64_t> TextureCategory::counts(const std::vector<radidu::Lump>& lumps,
                                                                const radidu::GameProfile& profile) {
    std::map<TextureCategory, std::int64_t> result;
    for (const auto& lump : lumps)
        ++result[of(lump, profile)];
    return result;
}

} // namespace texelforgekit
