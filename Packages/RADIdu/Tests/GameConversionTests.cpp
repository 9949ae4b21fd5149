#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/HexenIIProfile.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/GameConversion.h"
#include "RADIdu/Validation/Validator.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace radidu;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pixelsOf(const IndexedImage& image) {
    return image.pixelArray().value();
}

Bytes mapped(const Bytes& pixels, const IndexMap& map) {
    Bytes out;
    for (const std::uint8_t p : pixels)
        out.push_back(map[p]);
    return out;
}

// 16 × 16 holding every index once, then an 8 × 8 level of the first 64.
MipTexture everyIndex(std::optional<Palette> palette = std::nullopt) {
    Bytes level0(256), level1(64);
    for (std::size_t i = 0; i < level0.size(); ++i)
        level0[i] = static_cast<std::uint8_t>(i);
    std::copy_n(level0.begin(), level1.size(), level1.begin());
    return MipTexture({IndexedImage(16, 16, level0), IndexedImage(8, 8, level1)}, std::move(palette));
}

// Colours unlike any game's, none repeated.
Palette ownColors() {
    Palette::Colors colors{};
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                     static_cast<std::uint8_t>(i * 7 % 256)};
    return Palette(colors);
}

// A lump as if read from a file: with a directory entry.
Lump readLump(const std::string& name, LumpPayload payload) {
    OriginalEntry entry("wad2", Bytes(24, 1), FileSlice(Bytes(40, 2)));
    return Lump(UUID(), name, std::move(payload), std::move(entry));
}

FileSlice pastTheEnd(std::int64_t count) {
    return FileSlice(FileSource::inMemory(Bytes(10)), 0, count);
}

bool usesFullbrights(const Bytes& pixels) {
    return std::any_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p >= 224; });
}

} // namespace

TEST(GameConversion, WithinOneGameEverythingStaysAsItIs) {
    const QuakeProfile quake;
    const GameConversion conversion(quake, QuakeProfile());
    EXPECT_FALSE(conversion.isNeeded());
    const std::vector<Lump> lumps = {readLump("wall", everyIndex()),
                                     readLump("palette", LumpPayload::opaque(0x40, quake.palette().data()))};
    const auto converted = conversion.convert(lumps);
    EXPECT_EQ(converted.lumps, lumps);
    EXPECT_TRUE(converted.unconverted.empty());
    EXPECT_TRUE(GameConversion(quake, HexenIIProfile()).isNeeded());
}

TEST(GameConversion, BetweenEachPairOfGames) {
    const GameProfileRegistry& registry = GameProfileRegistry::standard();
    for (const auto& source : registry.profiles())
        for (const auto& target : registry.profiles()) {
            if (source->id() == target->id()) continue;
            SCOPED_TRACE(source->id() + " to " + target->id());
            const GameConversion conversion(source, target);
            const bool ownPalette = source->texturesHaveOwnPalettes();
            const MipTexture texture = ownPalette ? everyIndex(ownColors()) : everyIndex();
            const Lump lump = readLump("wall", texture);

            const auto converted = conversion.convert(std::vector<Lump>{lump});
            ASSERT_EQ(converted.lumps.size(), 1u);
            EXPECT_TRUE(converted.unconverted.empty());
            const Lump& result = converted.lumps[0];
            EXPECT_EQ(result.id(), lump.id());
            EXPECT_EQ(result.name(), lump.name());
            EXPECT_FALSE(result.originalEntry());
            const MipTexture* out = result.mipTexture();
            ASSERT_TRUE(out);
            ASSERT_EQ(out->mips.size(), 2u);

            if (target->texturesHaveOwnPalettes()) {
                // The pixels stay; the source game's palette goes along.
                EXPECT_EQ(out->mips, texture.mips);
                EXPECT_EQ(out->palette, source->palette());
                continue;
            }
            EXPECT_FALSE(out->palette);
            const IndexMap map =
                conversion.table(SurfaceKind::solid, SurfaceKind::solid, std::nullopt, texture.palette);
            for (std::size_t level = 0; level < 2; ++level)
                EXPECT_EQ(pixelsOf(out->mips[level]), mapped(pixelsOf(texture.mips[level]), map));
            // No source has fullbrights that Quake would keep glowing, so none are made.
            if (target->fullbrightRange()) {
                EXPECT_FALSE(usesFullbrights(pixelsOf(out->mips[0])));
            }
        }
}

TEST(GameConversion, FullbrightColoursStayFullbrightOnlyWhereTheTargetKindGlows) {
    const QuakeProfile quake;
    // Quake into a game with Quake's palette and rules: each colour is its own nearest.
    const GameConversion conversion(quake, quake);
    const IndexMap solid = conversion.table(SurfaceKind::solid, SurfaceKind::solid, std::nullopt);
    const IndexMap liquid = conversion.table(SurfaceKind::solid, SurfaceKind::liquid, std::nullopt);
    const IndexMap sky = conversion.table(SurfaceKind::solid, SurfaceKind::sky, std::nullopt);
    for (std::size_t i = 224; i < 256; ++i) {
        EXPECT_GE(solid[i], 224) << i;
        EXPECT_LT(liquid[i], 224) << i;
        EXPECT_LT(sky[i], 224) << i;
    }
    for (std::size_t i = 0; i < 224; ++i)
        EXPECT_LT(solid[i], 224) << i;
}

TEST(GameConversion, SeeThroughPixelsStaySeeThroughAndNoOthersBecomeIt) {
    const QuakeProfile quake;
    const HalfLifeProfile halfLife;
    // Slot 7 holds exactly Quake's see-through colour, slot 255 Half-Life's blue.
    Palette::Colors colors = ownColors().colors();
    colors[7] = quake.palette()[255];
    colors[255] = halfLife.seeThroughColor();
    const MipTexture texture = everyIndex(Palette(colors));

    const auto out =
        GameConversion(halfLife, quake).convert(texture, Lump("{fence", texture).facts()).value();
    const Bytes before = pixelsOf(texture.mips[0]), after = pixelsOf(out.mips[0]);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i] == 255, before[i] == 255) << i;
    // Half-Life has no glowing colours, so none of Quake's are made (255 is the see-through index here).
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [](std::uint8_t p) { return p >= 224 && p < 255; }));

    // The other way the pixels are kept, the transparent index included.
    const auto back = GameConversion(quake, halfLife).convert(out, Lump("{fence", out).facts()).value();
    EXPECT_EQ(back.mips, out.mips);
}

TEST(GameConversion, SkyLayersAreMatchedSeparatelyAndOddLevelsWhole) {
    const QuakeProfile quake;
    const HexenIIProfile hexen2;
    const GameConversion conversion(quake, hexen2);
    const auto sky = quake.skyScroll().value();
    const IndexMap front = conversion.table(
        SurfaceKind::sky, SurfaceKind::sky,
        GameConversion::SeeThrough{sky.frontTransparentIndex, hexen2.skyScroll()->frontTransparentIndex});
    const IndexMap back = conversion.table(SurfaceKind::sky, SurfaceKind::sky, std::nullopt);
    // Only the front layer's see-through index lands on the target's.
    EXPECT_EQ(std::count(front.begin(), front.end(), 0), 1);

    // An 8 × 2 level (front = columns 0 ... 3) and an odd 3 × 1 level.
    const Bytes level0 = {0, 1, 2, 3, 0, 1, 2, 3, 100, 150, 200, 250, 100, 150, 200, 250};
    const Bytes level1 = {5, 0, 90};
    const MipTexture texture({IndexedImage(8, 2, level0), IndexedImage(3, 1, level1)});
    const auto out = conversion.convert(texture, Lump("sky4", texture).facts()).value();
    Bytes expected0;
    for (std::size_t i = 0; i < level0.size(); ++i)
        expected0.push_back((i % 8 < 4 ? front : back)[level0[i]]);
    EXPECT_EQ(pixelsOf(out.mips[0]), expected0);
    // The odd level has no halves; it still leaves the source palette, through the back layer's map.
    ASSERT_NE(mapped(level1, back), level1);
    EXPECT_EQ(pixelsOf(out.mips[1]), mapped(level1, back));
}

TEST(GameConversion, PaletteLumpsOfTheSourceGameTakeTheTargetsPalette) {
    const QuakeProfile quake;
    const HexenIIProfile hexen2;
    const HalfLifeProfile halfLife;
    ASSERT_GT(GameProfileRegistry::meanChannelDifference(quake.palette(), hexen2.palette()), 4.0);
    const Lump quakePalette = readLump("palette", LumpPayload::opaque(0x40, quake.palette().data()));
    const Lump hexenPalette = readLump("palette", LumpPayload::opaque(0x40, hexen2.palette().data()));
    Bytes nearlyQuake = quake.palette().data();
    for (std::size_t i = 0; i < nearlyQuake.size(); i += 2)
        nearlyQuake[i] = static_cast<std::uint8_t>(std::min(255, nearlyQuake[i] + 6));
    const Lump nearlyQuakePalette = readLump("palette", LumpPayload::opaque(0x40, nearlyQuake));
    const Lump shortLump = readLump("palette", LumpPayload::opaque(0x40, Bytes(767, 0)));
    const Lump picture = readLump("conchars", LumpPayload::opaque(0x44, quake.palette().data()));

    const auto converted = GameConversion(quake, hexen2)
                               .convert({quakePalette, hexenPalette, nearlyQuakePalette, shortLump, picture});
    ASSERT_EQ(converted.lumps.size(), 5u);
    const auto bytesOf = [](const Lump& lump) {
        return lump.payload().opaqueLump()->bytes.data(lump.name());
    };
    EXPECT_EQ(bytesOf(converted.lumps[0]), hexen2.palette().data());
    EXPECT_EQ(converted.lumps[0].payload().opaqueLump()->type, 0x40);
    EXPECT_FALSE(converted.lumps[0].originalEntry());
    EXPECT_EQ(bytesOf(converted.lumps[2]), hexen2.palette().data());
    // Another game's palette, a lump that is no palette and a lump of another type stay, entries and all.
    EXPECT_EQ(converted.lumps[1], hexenPalette);
    EXPECT_EQ(converted.lumps[3], shortLump);
    EXPECT_EQ(converted.lumps[4], picture);

    // Half-Life's own format knows no palette lumps; told to write WAD2, the lump gets the grey ramp.
    EXPECT_EQ(GameConversion(quake, halfLife).convert(quakePalette), quakePalette);
    const auto wad2 = FormatRegistry::standard().format(WAD2Format::formatID);
    EXPECT_EQ(bytesOf(GameConversion(quake, halfLife, wad2).convert(quakePalette)),
              Palette::greyRamp().data());
}

TEST(GameConversion, TexturesThatComeOutUnchangedKeepTheirDirectoryEntry) {
    const QuakeProfile quake;
    const HexenIIProfile hexen2;
    const GameConversion conversion(hexen2, quake);
    const IndexMap map = conversion.table(SurfaceKind::solid, SurfaceKind::solid, std::nullopt);
    ASSERT_EQ(map[0], 0); // black in both games

    const Lump black = readLump("black", MipTexture({IndexedImage(16, 16, Bytes(256, 0))}));
    const Lump everything = readLump("all", everyIndex());
    const auto converted = conversion.convert({black, everything});
    EXPECT_EQ(converted.lumps[0], black);
    EXPECT_FALSE(converted.lumps[1].originalEntry());
}

TEST(GameConversion, TexturesThatCannotBeReadAreLeftWholeAndReported) {
    const QuakeProfile quake;
    const HexenIIProfile hexen2;
    const HalfLifeProfile halfLife;
    // Level 0 readable, level 1 not: converting level 0 alone would mix two palettes in one texture.
    const MipTexture partly(
        {IndexedImage(16, 16, Bytes(256, 40)), IndexedImage(8, 8, PixelStorage::stored(pastTheEnd(64)))});
    const MipTexture skyPartly(
        {IndexedImage(16, 8, Bytes(128, 40)), IndexedImage(8, 4, PixelStorage::stored(pastTheEnd(32)))});
    const Lump wall = readLump("wall", partly);
    const Lump sky = readLump("sky1", skyPartly);
    const Lump fine = readLump("fine", everyIndex());

    const GameConversion conversion(quake, hexen2);
    // Index 40 changes in both maps, so a half-converted lump would show.
    ASSERT_NE(conversion.table(SurfaceKind::solid, SurfaceKind::solid, std::nullopt)[40], 40);
    ASSERT_NE(conversion.table(SurfaceKind::sky, SurfaceKind::sky, GameConversion::SeeThrough{0, 0})[40], 40);
    const auto converted = conversion.convert({wall, fine, sky});
    EXPECT_EQ(converted.unconverted, (std::vector<UUID>{wall.id(), sky.id()}));
    EXPECT_EQ(converted.lumps[0], wall);
    EXPECT_EQ(converted.lumps[2], sky);
    EXPECT_NE(converted.lumps[1].mipTexture()->mips, everyIndex().mips);
    EXPECT_FALSE(conversion.convert(partly, wall.facts()));
    EXPECT_EQ(conversion.convert(wall), wall);

    // An own palette that cannot be read would turn every pixel black.
    const MipTexture unreadablePalette = everyIndex(Palette::stored(pastTheEnd(768)));
    const Lump own = readLump("own", unreadablePalette);
    const auto fromHalfLife = GameConversion(halfLife, quake).convert(std::vector<Lump>{own});
    EXPECT_EQ(fromHalfLife.unconverted, std::vector<UUID>{own.id()});
    EXPECT_EQ(fromHalfLife.lumps[0], own);
}

TEST(GameConversion, ATextureStoredUnderAnotherGamesTypeTakesTheTargetsUnlessTheTargetToleratesIt) {
    // Quake tools made for Half-Life store textures under 0x43, WAD2's sound type.
    using radidu::testing::mipLump, radidu::testing::rawEntry, radidu::testing::wadFile;
    const auto bytes = wadFile("WAD2", {rawEntry("wall", mipLump("wall", 16, 16), 0x43)});
    const auto quakeWAD = FormatRegistry::standard().read(bytes);
    ASSERT_EQ(quakeWAD.gameProfileID, "quake");
    const Lump& wall = quakeWAD.lumps.at(0);
    ASSERT_EQ(wall.storedTextureType(), std::uint8_t{0x43});

    const auto& registry = GameProfileRegistry::standard();
    const struct {
        const char* to;
        std::optional<std::uint8_t> storedType;
    } cases[] = {
        {"halflife", std::nullopt},
        // Hexen II reads WAD2 as Quake does, 0x43 included: the texture keeps what it was stored under.
        {"hexen2", std::uint8_t{0x43}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const auto to = registry.profile(c.to);
        const auto converted = GameConversion(registry.profile("quake"), to).convert(std::vector<Lump>{wall});
        ASSERT_TRUE(converted.unconverted.empty());
        const Lump& lump = converted.lumps.at(0);
        EXPECT_EQ(lump.storedTextureType(), c.storedType);
        // Valid in the target game, exactly when the type is its own or one it tolerates.
        const auto issues = Validator(to).validate(lump.facts(), false);
        EXPECT_EQ(issues, (c.storedType ? std::vector<Issue>{Issue(Issue::Kind::wrongLumpType(0x43))}
                                        : std::vector<Issue>{}));
        // Written in the target's format and read back, the texture is stored under the target's type.
        const auto written =
            FormatRegistry::standard().write(TextureContainer({lump}, to->defaultFormatID(), to->id()));
        const auto reread = FormatRegistry::standard().read(written, to->id());
        EXPECT_EQ(reread.lumps.at(0).storedTextureType(), c.storedType);
    }
}
