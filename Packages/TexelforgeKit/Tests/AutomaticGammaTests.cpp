/*
 * Tests how a sheet's mean lightness is measured and how ContactSheetOptions::automaticGamma turns
 * that mean into a gamma. The gamma moves in steps of 0.05, held at 0.5 at the dark end and 0.8 at
 * the light end. meanLightness reads only each texture's smallest mip level and weights textures
 * by those pixel counts. It uses a texture's own palette, or else the game profile's, and gives
 * none when the sheet has no textures.
 */
#include "TexelforgeKit/Sheets/ContactSheetOptions.h"
#include "TexelforgeKit/Sheets/SheetContent.h"

#include "TileFixtures.h"

#include "RADIdu/Formats/FormatRegistry.h"

#include <gtest/gtest.h>

using namespace texelforgekit;
using namespace tilefixtures;
using radidu::Lump;
using radidu::RGB8;

namespace {

// Builds a contact sheet over a "wad3" directory with the "halflife" profile and lists every
// lump's id, so each lump is on the sheet.
SheetContent halfLife(const std::vector<Lump>& lumps) {
    const auto dir = directory(lumps, "wad3", "halflife");
    std::vector<radidu::UUID> ids;
    for (const auto& lump : lumps)
        ids.push_back(lump.id());
    return SheetContent::contactSheet(dir, ids, "hl.wad", 100, profile("halflife"),
                                      radidu::FormatRegistry::standard().format("wad3"));
}

} // namespace

TEST(AutomaticGamma, FollowsTheMeanInStepsOfAHalfTenth) {
    struct Case {
        double mean, gamma;
    };
    const Case cases[] = {{-5, 0.5}, {0, 0.5},   {15, 0.5},  {20, 0.55}, {25, 0.6}, {35, 0.65},
                          {40, 0.7}, {45, 0.75}, {50, 0.75}, {55, 0.8},  {100, 0.8}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ContactSheetOptions::automaticGamma(c.mean), c.gamma) << c.mean;
}

TEST(AutomaticGamma, MeanLightnessOfTheSmallestLevels) {
    struct Case {
        const char* what;
        std::vector<Lump> lumps;
        std::optional<double> mean;
        double gamma;
    };
    // Level 0 black, the smallest level white: only the smallest counts.
    radidu::MipTexture mixed = texture(16, 16, 0, 4, filledPalette(RGB8{0, 0, 0}));
    // The last mip becomes a 2×2 image of index 1, which the palette below makes white, while
    // level 0 stays index 0, black. A mean of 100 therefore shows that only the smallest level is
    // read.
    mixed.mips.back() = radidu::IndexedImage(2, 2, {1, 1, 1, 1});
    radidu::Palette::Colors blackAndWhite{};
    blackAndWhite[1] = RGB8{255, 255, 255};
    mixed.palette = radidu::Palette(blackAndWhite);

    // In "two textures", the white 16×16 lump's smallest level has 4 pixels and the black 8×8
    // one's has 1, so the mean is (4·100 + 1·0) / 5 = 80. Fractional means such as 50.03 are
    // checked to within 0.005.
    const Case cases[] = {
        {"black", {colouredLump("a", 16, 16, RGB8{0, 0, 0})}, 0.0, 0.5},
        {"white", {colouredLump("a", 16, 16, RGB8{255, 255, 255})}, 100.0, 0.8},
        {"grey 119", {colouredLump("a", 16, 16, RGB8{119, 119, 119})}, 50.03, 0.75},
        {"grey 60", {colouredLump("a", 16, 16, RGB8{60, 60, 60})}, 25.32, 0.6},
        {"blue", {colouredLump("a", 16, 16, RGB8{0, 0, 255})}, 32.30, 0.65},
        // Each texture its own palette; weighted by the pixels of their smallest levels (4 and 1).
        {"two textures",
         {colouredLump("a", 16, 16, RGB8{255, 255, 255}), colouredLump("b", 8, 8, RGB8{0, 0, 0})},
         80.0,
         0.8},
        {"smallest level only", {Lump("m", mixed)}, 100.0, 0.8},
        {"no textures", {opaqueLump("o")}, std::nullopt, 0.5},
        {"nothing", {}, std::nullopt, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A sheet without textures gives no mean, so only the presence is compared and the gamma
        // check is skipped.
        const auto mean = halfLife(c.lumps).meanLightness();
        ASSERT_EQ(mean.has_value(), c.mean.has_value());
        if (!mean) continue;
        EXPECT_NEAR(*mean, *c.mean, 0.005);
        EXPECT_DOUBLE_EQ(ContactSheetOptions::automaticGamma(*mean), c.gamma);
    }
}

TEST(AutomaticGamma, TexturesWithoutAPaletteUseTheGames) {
    // Quake's colour 0 is black and 254 a near-white; the same indices in a Half-Life texture with its own
    // palette read that palette instead.
    const auto quakeContent = [](std::uint8_t index) {
        // The texture has no palette of its own, so its index is read through the "quake"
        // profile's palette, the same one SheetContent::lightness is given below.
        const Lump lump("wall", texture(16, 16, index));
        return SheetContent(directory({lump}, "wad2", "quake"), "q.wad", 100, profile("quake"),
                            radidu::FormatRegistry::standard().format("wad2"));
    };
    const auto game = SheetContent::lightness(profile("quake")->palette());
    EXPECT_DOUBLE_EQ(quakeContent(0).meanLightness().value(), game[0]);
    EXPECT_DOUBLE_EQ(quakeContent(254).meanLightness().value(), game[254]);
    // Index 254 is light in the game palette, so the two checks above cover both a dark and a
    // light game colour.
    EXPECT_GT(game[254], 90);

    // The same index 0 with a white palette of its own gives 100, so a texture's own palette wins
    // over the game's.
    const Lump own("wall", texture(16, 16, 0, 4, filledPalette(RGB8{255, 255, 255})));
    EXPECT_DOUBLE_EQ(halfLife({own}).meanLightness().value(), 100);
}
