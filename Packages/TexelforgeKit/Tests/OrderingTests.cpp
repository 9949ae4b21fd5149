/*
 * Tests how lumps are sorted and grouped: TextureCategory maps surface kinds, lumps and lump facts
 * to list categories. NameRanks turns a list of names into dense ranks in file-manager order.
 * AnimationOrder derives a key per lump so that animation frames sort together. FramesStayTogether
 * shows the order of use: build ranks from the lump names plus their group names, then pass them
 * to sorted. Helpers make 16 × 16 textures and opaque 768-byte lumps of type 0x40.
 */
#include "TexelforgeKit/Ordering/AnimationOrder.h"
#include "TexelforgeKit/Ordering/NameRanks.h"
#include "TexelforgeKit/Ordering/TextureCategory.h"

#include "RADIdu/Games/GameProfileRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace texelforgekit;
using radidu::IndexedImage;
using radidu::Lump;
using radidu::LumpFacts;
using radidu::MipTexture;
using radidu::SurfaceKind;

namespace {

// The result is dereferenced unchecked, so only ids held by the standard registry may be passed.
const radidu::GameProfile& profile(const std::string& id) {
    return *radidu::GameProfileRegistry::standard().profile(id);
}

Lump texture(const std::string& name) {
    return Lump(name, MipTexture({IndexedImage(16, 16, std::vector<std::uint8_t>(256))}));
}

// An opaque lump, not a texture, so a name such as *water1 never makes it a special kind.
Lump palette(const std::string& name) {
    return Lump(radidu::UUID(), name, radidu::LumpPayload::opaque(0x40, std::vector<std::uint8_t>(768)));
}

// Keeps input order so sorted results can be compared as name lists.
std::vector<std::string> names(const std::vector<Lump>& lumps) {
    std::vector<std::string> result;
    for (const auto& lump : lumps)
        result.push_back(lump.name());
    return result;
}

} // namespace

TEST(TextureCategory, CasesRawValuesAndTitles) {
    struct Case {
        TextureCategory category;
        const char* rawValue;
        const char* title;
    };
    // Raw values are the camelCase case names; some titles differ from them, as in Liquids and
    // Other Lumps.
    const Case cases[] = {
        {TextureCategory::solid, "solid", "Solid"},
        {TextureCategory::liquid, "liquid", "Liquids"},
        {TextureCategory::sky, "sky", "Sky"},
        {TextureCategory::animated, "animated", "Animated"},
        {TextureCategory::transparent, "transparent", "Transparent"},
        {TextureCategory::randomTiles, "randomTiles", "Random Tiles"},
        {TextureCategory::other, "other", "Other Lumps"},
    };
    // Stops here on a size mismatch so allCases[i] below stays in range; allCases must list the
    // categories in this table's order.
    ASSERT_EQ(TextureCategory::allCases.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(TextureCategory::allCases[i], c.category) << i;
        EXPECT_EQ(c.category.rawValue(), c.rawValue);
        EXPECT_EQ(TextureCategory::fromRawValue(c.rawValue), c.category);
        EXPECT_EQ(c.category.title(), QString::fromUtf8(c.title));
    }
    // fromRawValue matches exactly and is case-sensitive, so a capital or a space gives nullopt.
    EXPECT_EQ(TextureCategory::fromRawValue("Solid"), std::nullopt);
    EXPECT_EQ(TextureCategory::fromRawValue("random tiles"), std::nullopt);
}

TEST(TextureCategory, FromSurfaceKinds) {
    // Several kinds can share one category: alternateAnimated folds into animated.
    const std::pair<SurfaceKind, TextureCategory> cases[] = {
        {SurfaceKind::solid, TextureCategory::solid},
        {SurfaceKind::liquid, TextureCategory::liquid},
        {SurfaceKind::sky, TextureCategory::sky},
        {SurfaceKind::animated, TextureCategory::animated},
        {SurfaceKind::alternateAnimated, TextureCategory::animated},
        {SurfaceKind::randomTiled, TextureCategory::randomTiles},
        {SurfaceKind::transparent, TextureCategory::transparent},
        {SurfaceKind::other, TextureCategory::other},
    };
    for (const auto& [kind, category] : cases)
        EXPECT_EQ(TextureCategory(kind), category) << int(kind);
}

TEST(TextureCategory, OfLumpsAndFacts) {
    struct Case {
        const char* game;
        Lump lump;
        TextureCategory category;
        SurfaceKind kind;
    };
    // Name prefixes decide the kind: * liquid, + with a letter frame alternate animated, {
    // transparent, sky on Quake, - random tiled on Half-Life; a palette with a liquid name stays
    // other.
    const Case cases[] = {
        {"quake", texture("*water1"), TextureCategory::liquid, SurfaceKind::liquid},
        {"quake", texture("+alava"), TextureCategory::animated, SurfaceKind::alternateAnimated},
        {"quake", texture("{grate"), TextureCategory::transparent, SurfaceKind::transparent},
        {"quake", texture("sky4"), TextureCategory::sky, SurfaceKind::sky},
        {"halflife", texture("-0rock"), TextureCategory::randomTiles, SurfaceKind::randomTiled},
        {"halflife", texture("crate"), TextureCategory::solid, SurfaceKind::solid},
        {"quake", palette("*water1"), TextureCategory::other, SurfaceKind::other},
    };
    for (const auto& c : cases) {
        const auto& game = profile(c.game);
        EXPECT_EQ(TextureCategory::of(c.lump, game), c.category) << c.lump.name();
        EXPECT_EQ(TextureCategory::kind(c.lump, game), c.kind) << c.lump.name();
        // The facts overload must agree with the lump overload for every case.
        EXPECT_EQ(TextureCategory::of(c.lump.facts(), game), c.category) << c.lump.name();
    }
    // Facts holding only a sky name and no texture stay other, so the name alone does not decide
    // the category.
    LumpFacts noTexture;
    noTexture.name = "sky1";
    EXPECT_EQ(TextureCategory::of(noTexture, profile("quake")), TextureCategory::other);
}

TEST(TextureCategory, Counts) {
    const auto& quake = profile("quake");
    // Only categories that occur appear in the map, so no lumps give an empty map.
    EXPECT_TRUE(TextureCategory::counts({}, quake).empty());
    EXPECT_EQ(TextureCategory::counts({texture("a"), texture("b"), texture("c")}, quake),
              (std::map<TextureCategory, std::int64_t>{{TextureCategory::solid, 3}}));
    EXPECT_EQ(TextureCategory::counts(
                  {texture("*slime"), palette("palette"), texture("wall"), texture("*lava")}, quake),
              (std::map<TextureCategory, std::int64_t>{
                  {TextureCategory::solid, 1}, {TextureCategory::liquid, 2}, {TextureCategory::other, 1}}));
}

TEST(NameRanks, EqualNamesShareARankWithoutGaps) {
    // Seven names with one exact repeat give six distinct strings in ranks(); names equal but for
    // case share a rank, ranks run 0 to 3 without gaps, and numbers compare by value, so tex2
    // precedes tex10.
    const NameRanks ranks({"b", "a", "A", "a", "tex10", "tex2", "Tex2"});
    struct Case {
        const char* name;
        std::optional<std::int64_t> rank;
    };
    const Case cases[] = {{"a", 0},    {"A", 0},     {"b", 1},           {"tex2", 2},
                          {"Tex2", 2}, {"tex10", 3}, {"c", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ranks.rank(c.name), c.rank) << c.name;
    EXPECT_EQ(ranks.ranks().size(), 6u);

    EXPECT_EQ(ranks.compare("a", "A"), std::weak_ordering::equivalent);
    EXPECT_EQ(ranks.compare("b", "tex10"), std::weak_ordering::less);
    // An unranked name falls back to the file manager's order.
    EXPECT_EQ(ranks.compare("c", "b"), std::weak_ordering::greater);
    // When both names are unranked, they are compared directly.
    EXPECT_EQ(ranks.compare("c", "d"), std::weak_ordering::less);
}

TEST(NameRanks, ManyNamesRankAsOneByOneComparisonsDo) {
    // Thousands of names (their keys made in parallel chunks), with case twins and repeats spread over the
    // chunks.
    std::vector<std::string> names;
    // n = (i × 7919) mod 2500 scatters the names; for i = 1, n = 419, 419 mod 3 = 2, giving
    // {grate419. Suffixes taken mod 1200 repeat, and every fifth i adds an uppercase WALL twin.
    for (int i = 0; i < 3000; ++i) {
        const int n = (i * 7919) % 2500;
        names.push_back((n % 3 == 0 ? "Wall" : n % 3 == 1 ? "+0lava" : "{grate") + std::to_string(n % 1200));
        if (i % 5 == 0) names.push_back("WALL" + std::to_string(n % 1200));
    }
    const NameRanks ranks(names);
    // Strides of 37 and 101 sample the pairs to keep the run short; every sampled rank order must
    // equal the direct comparison.
    for (std::size_t i = 1; i < names.size(); i += 37) {
        for (std::size_t j = 0; j < names.size(); j += 101) {
            ASSERT_EQ(*ranks.rank(names[i]) <=> *ranks.rank(names[j]),
                      NameRanks::localizedStandardCompare(names[i], names[j]))
                << names[i] << " " << names[j];
        }
    }
}

TEST(NameRanks, FileManagerOrder) {
    struct Case {
        const char* a;
        const char* b;
        std::weak_ordering order;
    };
    // Comparison ignores case, so Brick follows arch, and + sorts before letters, so +0lava
    // precedes lava.
    const Case cases[] = {
        {"tex2", "tex10", std::weak_ordering::less},
        {"WALL", "wall", std::weak_ordering::equivalent},
        {"Brick", "arch", std::weak_ordering::greater},
        {"+0lava", "lava", std::weak_ordering::less},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NameRanks::localizedStandardCompare(c.a, c.b), c.order) << c.a << " " << c.b;
        // Ranks built from just the two names must give the same order as the direct comparison.
        EXPECT_EQ(NameRanks({c.a, c.b}).compare(c.a, c.b), c.order) << c.a << " " << c.b;
    }
}

TEST(AnimationOrder, Keys) {
    const auto& quake = profile("quake");
    using Frame = AnimationOrder::Key::Frame;
    struct Case {
        const char* name;
        AnimationOrder::Key key;
    };
    // A key holds the group name, the frame and the lump's own name; a frame character becomes 0
    // in the group name, with the rest keeping its case. Digits give Frame{0, n}; letters give
    // Frame{1, n} counted from a, so b is 1.
    const Case cases[] = {
        {"wall", {"wall", std::nullopt, "wall"}},
        {"+0lava", {"+0lava", Frame{0, 0}, "+0lava"}},
        {"+5lava", {"+0lava", Frame{0, 5}, "+5lava"}},
        {"+bLava", {"+0Lava", Frame{1, 1}, "+bLava"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnimationOrder::key(texture(c.name), quake), c.key) << c.name;
    // Only textures are frames.
    EXPECT_EQ(AnimationOrder::key(palette("+1lava"), quake),
              (AnimationOrder::Key{"+1lava", std::nullopt, "+1lava"}));
    // One group name per lump, in input order: +alava groups under +0lava, and a plain name groups
    // under itself.
    EXPECT_EQ(AnimationOrder::groupNames({texture("+alava"), texture("wall")}, quake),
              (std::vector<std::string>{"+0lava", "wall"}));
}

TEST(AnimationOrder, FramesStayTogether) {
    const auto& quake = profile("quake");
    const std::vector<Lump> lumps = {texture("+1lava"), texture("wall"), texture("+alava"), texture("+0lava"),
                                     texture("lava")};
    // Group names are ranked along with the lump names so that group keys can be compared; the
    // assert below checks that the +0lava group ranks before plain lava.
    std::vector<std::string> rankedNames = names(lumps);
    const auto groups = AnimationOrder::groupNames(lumps, quake);
    rankedNames.insert(rankedNames.end(), groups.begin(), groups.end());
    const NameRanks ranks(rankedNames);
    ASSERT_EQ(ranks.compare("+0lava", "lava"), std::weak_ordering::less);
    const std::vector<std::string> expected = {"+0lava", "+1lava", "+alava", "lava", "wall"};
    EXPECT_EQ(names(AnimationOrder::sorted(lumps, quake, ranks)), expected);
    // Without explicit ranks, sorted must produce the same order.
    EXPECT_EQ(names(AnimationOrder::sorted(lumps, quake)), expected);
}

TEST(AnimationOrder, PlainNamesInFileManagerOrderEqualKeysKeepTheirOrder) {
    const auto& quake = profile("quake");
    const auto first = texture("Wall");
    const auto second = texture("wall");
    // Wall and wall rank equal and keep their input order; the id check confirms the first Wall
    // stays first, and reversed input stays reversed.
    const auto sorted =
        AnimationOrder::sorted({texture("tex10"), first, texture("tex2"), second, texture("arch")}, quake);
    EXPECT_EQ(names(sorted), (std::vector<std::string>{"arch", "tex2", "tex10", "Wall", "wall"}));
    EXPECT_EQ(sorted[3].id(), first.id());
    const auto reversed = AnimationOrder::sorted({second, first}, quake);
    EXPECT_EQ(names(reversed), (std::vector<std::string>{"wall", "Wall"}));
}
