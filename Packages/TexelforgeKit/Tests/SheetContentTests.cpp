/*
 * Tests the sheet content built from a texture directory: how lumps fall into category sections,
 * the count, size, format and game texts, which textures are flagged or offered as icons, and how
 * a contact sheet keeps only chosen textures; then the fixed texts and the decimal file-size
 * texts. Tests whose texts contain numbers hold an EnglishLocale for their scope, which sets US
 * English as the default locale and restores the previous default when it goes out of scope.
 */
#include "TexelforgeKit/Sheets/SheetContent.h"
#include "TexelforgeKit/Text/ByteCountText.h"

#include "TileFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace texelforgekit;
using namespace tilefixtures;
using radidu::Lump;
using radidu::UUID;

namespace {

// Texts with numbers read the same whatever the machine's locale.
class EnglishLocale {
public:
    EnglishLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishLocale() { QLocale::setDefault(previous_); }
    // Copying is deleted, so each switch is undone exactly once.
    EnglishLocale(const EnglishLocale&) = delete;
    EnglishLocale& operator=(const EnglishLocale&) = delete;

private:
    // Built before the constructor body runs, so it holds the default locale from before the
    // switch.
    QLocale previous_;
};

SheetContent::FormatPointer wad2() {
    return radidu::FormatRegistry::standard().format("wad2");
}

// A whole-file Quake WAD2 content named start.wad; the default size of 1,234,567 bytes is shown as
// 1.2 MB.
SheetContent wholeFile(const std::vector<Lump>& lumps, std::int64_t fileSize = 1'234'567) {
    return SheetContent(directory(lumps, "wad2", "quake"), "start.wad", fileSize, profile("quake"), wad2());
}

// Of a directory's entries or a section's.
template <typename Entries> std::vector<std::string> names(const Entries& entries) {
    std::vector<std::string> out;
    for (const radidu::TextureDirectory::Entry& e : entries)
        out.push_back(e.name());
    return out;
}

// The same for lumps, by each lump's name in order.
std::vector<std::string> names(const std::vector<Lump>& lumps) {
    std::vector<std::string> out;
    for (const auto& l : lumps)
        out.push_back(l.name());
    return out;
}

} // namespace

// An empty directory: no sections, an empty category text, no badge text, no icons, and size 0
// shown as Zero KB.
TEST(SheetContent, AnEmptyDirectory) {
    const EnglishLocale english;
    const SheetContent content = wholeFile({}, 0);
    EXPECT_TRUE(content.sections().empty());
    EXPECT_EQ(content.textureCount(), 0);
    EXPECT_EQ(content.categoryCounts(), QString());
    EXPECT_EQ(content.subtitle(), QStringLiteral("0 textures · Zero KB · WAD2 · Quake (id1)"));
    EXPECT_FALSE(content.attention());
    EXPECT_TRUE(content.iconTextures().empty());
}

// Lumps without texture data still form a section, of the category other, but count as no texture.
TEST(SheetContent, OnlyOpaqueLumpsMakeOneSectionAndNoTextures) {
    const SheetContent content = wholeFile({opaqueLump("palette"), opaqueLump("colormap")});
    ASSERT_EQ(content.sections().size(), 1u);
    EXPECT_EQ(content.sections()[0].category, TextureCategory::other);
    EXPECT_EQ(content.textureCount(), 0);
    EXPECT_EQ(content.categoryCounts(), QStringLiteral("2 other lumps"));
}

// Sections come in a fixed category order, solid, liquid, sky, animated, transparent, other,
// whatever order the lumps have in the directory.
TEST(SheetContent, SectionsInCategoryOrderWithTheFileTexts) {
    const EnglishLocale english;
    const SheetContent content = wholeFile(
        {lump("wall", 64, 64), opaqueLump("palette"), lump("*water", 64, 64), lump("sky1", 256, 128),
         lump("{grate", 64, 64), lump("+0lava", 64, 64), lump("floor", 64, 64)});

    std::vector<TextureCategory> categories;
    for (const auto& section : content.sections())
        categories.push_back(section.category);
    EXPECT_EQ(categories,
              (std::vector<TextureCategory>{TextureCategory::solid, TextureCategory::liquid,
                                            TextureCategory::sky, TextureCategory::animated,
                                            TextureCategory::transparent, TextureCategory::other}));
    // Within a section the directory's order is kept: wall before floor.
    EXPECT_EQ(names(content.sections()[0].entries), (std::vector<std::string>{"wall", "floor"}));

    // Seven lumps but six textures: the palette is listed under other lumps and not counted as a
    // texture.
    EXPECT_EQ(content.textureCount(), 6);
    EXPECT_EQ(content.categoryCounts(),
              QStringLiteral("2 solid · 1 liquids · 1 skies · 1 animated · 1 transparent · 1 other lumps"));
    EXPECT_EQ(content.countAndSize(), QStringLiteral("6 textures · 1.2 MB"));
    EXPECT_EQ(content.formatAndGame(), QStringLiteral("WAD2 · Quake (id1)"));
    EXPECT_EQ(content.subtitle(), QStringLiteral("6 textures · 1.2 MB · WAD2 · Quake (id1)"));
    // A whole-file content has no total to set against, so this is empty.
    EXPECT_FALSE(content.totalTextureCount());
    // Floor, the second solid texture, is left out here, as are the sky and the palette; the
    // candidates follow the category order.
    EXPECT_EQ(names(content.iconTextures()),
              (std::vector<std::string>{"wall", "*water", "+0lava", "{grate"}));
}

TEST(SheetContent, FlagsTexturesThatNeedAttentionButNotFullbrightOnes) {
    // Every pixel of "glow" is a fullbright colour; "odd" is no multiple of 16; "wall" and "WALL" clash.
    const Lump glow("glow", texture(64, 64, 250));
    const Lump odd = lump("odd", 24, 24);
    const Lump wall = lump("wall", 64, 64);
    const Lump clash = lump("WALL", 64, 64);
    const SheetContent content = wholeFile({glow, odd, wall, clash});
    // Both names of a case-insensitive clash are flagged, and the list follows the directory's
    // order.
    EXPECT_EQ(content.flagged(), (std::vector<UUID>{odd.id(), wall.id(), clash.id()}));
    EXPECT_TRUE(content.isFlagged(wall.id()));
    EXPECT_FALSE(content.isFlagged(glow.id()));
    EXPECT_EQ(content.attention(), QStringLiteral("3 need attention"));

    // A fullbright texture alone flags nothing and gives no attention text.
    EXPECT_TRUE(wholeFile({glow}).flagged().empty());
    EXPECT_FALSE(wholeFile({glow}).attention());
}

TEST(SheetContent, ContactSheetsShowTheChosenTexturesOnceInTheirOrder) {
    const EnglishLocale english;
    const Lump a = lump("a", 64, 64), b = lump("b", 64, 64), c = lump("odd", 24, 24);
    const Lump palette = opaqueLump("palette");
    const auto file = directory({a, b, c, palette}, "wad2", "hexen2");

    // The chosen ids include a duplicate, the palette lump and a default UUID; only textures
    // survive, each once in the order first chosen: odd, then a.
    const SheetContent some = SheetContent::contactSheet(file, {c.id(), a.id(), c.id(), palette.id(), UUID()},
                                                         "start.wad", 5000, profile("quake"), wad2());
    EXPECT_EQ(names(some.directory().entries), (std::vector<std::string>{"odd", "a"}));
    EXPECT_EQ(some.directory().formatID, "wad2");
    // The directory keeps its own game id, while the subtitle below names the profile passed in,
    // Quake.
    EXPECT_EQ(some.directory().gameProfileID, "hexen2");
    // The directory holds three textures, more than the two shown, so the total is set.
    EXPECT_EQ(some.totalTextureCount(), 3);
    EXPECT_TRUE(some.flagged().empty()) << "contact sheets flag nothing";
    EXPECT_EQ(some.subtitle(), QStringLiteral("2 of 3 textures · 5 KB · WAD2 · Quake (id1)"));
    // The odd texture, though shown, is not an icon candidate.
    EXPECT_EQ(names(some.iconTextures()), (std::vector<std::string>{"a"}))
        << "chosen among the shown textures";

    // All three textures chosen, in another order: no total, and the subtitle drops the "of" form.
    const SheetContent all = SheetContent::contactSheet(file, {b.id(), a.id(), c.id()}, "start.wad", 5000,
                                                        profile("quake"), wad2());
    EXPECT_FALSE(all.totalTextureCount());
    EXPECT_EQ(all.subtitle(), QStringLiteral("3 textures · 5 KB · WAD2 · Quake (id1)"));
    EXPECT_EQ(all.categoryCounts(), QStringLiteral("3 solid"));
}

// Each category has a fixed plural wording, used here with the count 3.
TEST(SheetContent, FixedTexts) {
    const std::pair<TextureCategory, const char*> counts[] = {
        {TextureCategory::solid, "3 solid"},
        {TextureCategory::liquid, "3 liquids"},
        {TextureCategory::sky, "3 skies"},
        {TextureCategory::animated, "3 animated"},
        {TextureCategory::transparent, "3 transparent"},
        {TextureCategory::randomTiles, "3 random tiles"},
        {TextureCategory::other, "3 other lumps"}};
    for (const auto& [category, text] : counts)
        EXPECT_EQ(SheetContent::count(3, category), QString::fromUtf8(text));
    EXPECT_EQ(SheetContent::damagedTitle(), QStringLiteral("This WAD file is damaged"));
    EXPECT_EQ(
        SheetContent::damagedMessage(),
        QStringLiteral("Texelforge can’t read its textures. The file may be incomplete, for example after an "
                       "interrupted download."));
}

// Decimal units of 1000, rounded to the nearest shown digit: 5499 gives 5 KB, and 999,500 rounds
// up to 1 MB rather than 1000 KB; up to two decimals appear, as in 3.41 GB.
TEST(ByteCountText, FileSizesInDecimalUnits) {
    const EnglishLocale english;
    const std::pair<std::int64_t, const char*> cases[] = {{0, "Zero KB"},
                                                          {1, "1 byte"},
                                                          {812, "812 bytes"},
                                                          {999, "999 bytes"},
                                                          {1000, "1 KB"},
                                                          {5000, "5 KB"},
                                                          {5499, "5 KB"},
                                                          {999'499, "999 KB"},
                                                          {999'500, "1 MB"},
                                                          {1'234'567, "1.2 MB"},
                                                          {2'000'000'000, "2 GB"},
                                                          {3'410'000'000, "3.41 GB"},
                                                          {1'500'000'000'000, "1.5 TB"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(ByteCountText::file(count), QString::fromUtf8(text)) << count;
}
