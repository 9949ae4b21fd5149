/*
 * Pins down SidebarCategory and GridSortOrder: their raw values, their titles and symbols, which
 * surface kinds each category holds, and which content categories each game profile offers. Raw
 * values are compared case-sensitively and index by index against allCases. Changing a case's
 * spelling or position therefore breaks these tables. Game profiles come from the standard
 * GameProfileRegistry.
 */
#include "Document/GridSortOrder.h"
#include "Document/SidebarCategory.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <gtest/gtest.h>

using namespace texelforge;
using radidu::SurfaceKind;

namespace {

// Maps categories to raw values so whole lists compare as strings with readable failures.
std::vector<std::string> rawValues(const std::vector<SidebarCategory>& categories) {
    std::vector<std::string> result;
    for (const auto category : categories)
        result.push_back(category.rawValue());
    return result;
}

} // namespace

TEST(SidebarCategoryTests, RawValuesAreTheCaseNamesComparedExactly) {
    const std::vector<std::string> names = {
        "all",         "solid", "liquid",         "sky",        "animated",     "transparent",
        "randomTiles", "other", "needsAttention", "usedByMaps", "unusedByMaps", "missingFromWAD"};
    // The sizes are asserted first so the loop below cannot index past allCases.
    ASSERT_EQ(SidebarCategory::allCases.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(SidebarCategory::allCases[i].rawValue(), names[i]);
        EXPECT_EQ(SidebarCategory::fromRawValue(names[i]), SidebarCategory::allCases[i]);
    }
    // Capitalised spellings are rejected, so stored values must match the case names exactly.
    EXPECT_EQ(SidebarCategory::fromRawValue("All"), std::nullopt);
    EXPECT_EQ(SidebarCategory::fromRawValue("NeedsAttention"), std::nullopt);

    // Titles differ from the raw values: for example, all is shown as "All Textures" and
    // missingFromWAD as "Missing".
    EXPECT_EQ(SidebarCategory(SidebarCategory::all).title(), "All Textures");
    EXPECT_EQ(SidebarCategory(SidebarCategory::liquid).title(), "Liquids");
    EXPECT_EQ(SidebarCategory(SidebarCategory::other).title(), "Other Lumps");
    EXPECT_EQ(SidebarCategory(SidebarCategory::missingFromWAD).title(), "Missing");
    EXPECT_EQ(SidebarCategory(SidebarCategory::randomTiles).symbol(), "dice");
}

TEST(SidebarCategoryTests, HoldsKindsByTheirTextureCategory) {
    struct Case {
        SidebarCategory category;
        std::vector<SurfaceKind> kinds;
    };
    // All eight surface kinds; each category is tested against every one of them.
    const std::vector<SurfaceKind> everyKind = {SurfaceKind::solid,
                                                SurfaceKind::liquid,
                                                SurfaceKind::sky,
                                                SurfaceKind::animated,
                                                SurfaceKind::alternateAnimated,
                                                SurfaceKind::randomTiled,
                                                SurfaceKind::transparent,
                                                SurfaceKind::other};
    // animated holds both animated kinds, and all holds every kind. The checks and map categories
    // hold no surface kind at all.
    const std::vector<Case> cases = {
        {SidebarCategory::all, everyKind},
        {SidebarCategory::solid, {SurfaceKind::solid}},
        {SidebarCategory::animated, {SurfaceKind::animated, SurfaceKind::alternateAnimated}},
        {SidebarCategory::randomTiles, {SurfaceKind::randomTiled}},
        {SidebarCategory::transparent, {SurfaceKind::transparent}},
        {SidebarCategory::other, {SurfaceKind::other}},
        {SidebarCategory::needsAttention, {}},
        {SidebarCategory::usedByMaps, {}},
        {SidebarCategory::unusedByMaps, {}},
        {SidebarCategory::missingFromWAD, {}},
    };
    for (const auto& [category, kinds] : cases) {
        for (const auto kind : everyKind) {
            // A kind is expected in the category only when the case lists it, so any extra kind is
            // caught as well as any missing one.
            const bool expected = std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
            EXPECT_EQ(category.contains(kind), expected)
                << category.rawValue() << " kind " << static_cast<int>(kind);
        }
    }
}

// Every game's list starts with all and ends with other. Quake offers transparent but not
// randomTiles, Hexen II offers neither, and Half-Life offers both.
TEST(SidebarCategoryTests, OffersTheContentCategoriesOfEachGame) {
    const auto& registry = radidu::GameProfileRegistry::standard();
    EXPECT_EQ(
        rawValues(SidebarCategory::contents(*registry.profile("quake"))),
        (std::vector<std::string>{"all", "solid", "liquid", "sky", "animated", "transparent", "other"}));
    EXPECT_EQ(rawValues(SidebarCategory::contents(*registry.profile("hexen2"))),
              (std::vector<std::string>{"all", "solid", "liquid", "sky", "animated", "other"}));
    EXPECT_EQ(rawValues(SidebarCategory::contents(*registry.profile("halflife"))),
              (std::vector<std::string>{"all", "solid", "liquid", "sky", "animated", "transparent",
                                        "randomTiles", "other"}));
}

TEST(GridSortOrderTests, RawValuesAndTitles) {
    // Titles need not echo raw values: for example, kind is titled "Surface".
    const std::vector<std::pair<std::string, QString>> expected = {
        {"fileOrder", "File Order"}, {"name", "Name"},     {"dimensions", "Dimensions"},
        {"kind", "Surface"},         {"colors", "Colors"}, {"size", "Size"}};
    ASSERT_EQ(GridSortOrder::allCases.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(GridSortOrder::allCases[i].rawValue(), expected[i].first);
        EXPECT_EQ(GridSortOrder::allCases[i].title(), expected[i].second);
        EXPECT_EQ(GridSortOrder::fromRawValue(expected[i].first), GridSortOrder::allCases[i]);
    }
    // A capitalised raw value is rejected here too.
    EXPECT_EQ(GridSortOrder::fromRawValue("Name"), std::nullopt);
}
