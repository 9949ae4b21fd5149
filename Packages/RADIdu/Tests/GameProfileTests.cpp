/*
 * Checks the standard game profile registry, the Quake, Hexen II and Half-Life profiles, and the
 * loading of game resource files. Registry tests cover lookup by exact id with fallback to the
 * first profile, per-format game lists, and read options built from each game's tolerated texture
 * lump types. Profile tests cover name classification, semantic prefixes, fullbright indices,
 * fingerprints, transparent renaming, decals, expected sizes, texture gamma and map format claims.
 * Resource tests build bundle folders in temporary directories and swap GameResources' fatal
 * handler for one that throws, so a missing or wrong-sized file shows up as a message rather than
 * ending the process.
 */
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "RADIdu/Games/GameResources.h"
#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/HexenIIProfile.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace radidu;
using namespace radidu::testing;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = SurfaceKind;

// Standalone profile instances, used directly rather than through the registry.
const QuakeProfile quake;
const HexenIIProfile hexen;
const HalfLifeProfile halfLife;

LumpFacts textureFacts(const std::string& name) {
    // A 16×16 texture with a fresh UUID and both trailing optional facts absent, so classification
    // by facts depends on the name alone.
    return LumpFacts{UUID(), name, TextureSize{16, 16}, std::nullopt, std::nullopt};
}

// While alive, a missing resource throws its message instead of stopping the test binary.
class FatalThrows {
public:
    // Installs the throwing handler and keeps the handler it replaced. The destructor restores
    // that one, so the swap lasts only for the guard's scope, even when the body throws.
    FatalThrows() : previous_(GameResources::setFatalHandler(&raise)) {}
    ~FatalThrows() { GameResources::setFatalHandler(previous_); }
    // Copying is deleted because a copy would restore the previous handler a second time.
    FatalThrows(const FatalThrows&) = delete;
    FatalThrows& operator=(const FatalThrows&) = delete;

private:
    // Leaves by throwing, so a fatal call never returns into the loader and fatalMessage can catch
    // the text.
    [[noreturn]] static void raise(const std::string& message) { throw std::runtime_error(message); }
    GameResources::FatalHandler previous_;
};

// Runs body with the throwing handler installed. It returns the message of any runtime_error
// raised, or a fixed marker when body finishes normally, so both outcomes compare as text.
std::string fatalMessage(auto&& body) {
    const FatalThrows guard;
    try {
        body();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no fatal error)";
}

// A bundle folder holding the named game files of the given sizes.
void writeResource(const TempFolder& bundle, const std::string& game, const std::string& file,
                   std::size_t size) {
    // Creates Games/<game> under the bundle and writes size bytes of a pattern seeded with the
    // size.
    fs::create_directories(bundle.path() / "Games" / game);
    writeFile(bundle.path() / "Games" / game / file, patternBytes(size, static_cast<std::uint32_t>(size)));
}

} // namespace

// There are exactly three profiles, with quake first and default. Ids are matched
// case-sensitively, so QUAKE and Hexen2 are not found. profile returns null for them, while
// resolve returns the default profile.
TEST(GameProfileRegistry, IdentifiersResolveExactlyAndFallBackToTheFirstProfile) {
    const auto& registry = GameProfileRegistry::standard();
    ASSERT_EQ(registry.profiles().size(), 3u);
    EXPECT_EQ(registry.defaultProfile()->id(), "quake");
    for (const std::string id : {"quake", "hexen2", "halflife"})
        EXPECT_EQ(registry.resolve(id)->id(), id);
    for (const std::string id : {"", "QUAKE", "Hexen2", "doom"}) {
        EXPECT_EQ(registry.profile(id), nullptr) << id;
        EXPECT_EQ(registry.resolve(id)->id(), "quake") << id;
    }
}

// games(format) lists a format's profiles in registry order. Format ids are matched exactly, so
// WAD2 and bsp have none.
TEST(GameProfileRegistry, GamesOfAFormatKeepRegistryOrder) {
    const auto ids = [](const std::string& format) {
        std::vector<std::string> out;
        for (const auto& profile : GameProfileRegistry::standard().games(format))
            out.push_back(profile->id());
        return out;
    };
    EXPECT_EQ(ids("wad2"), (std::vector<std::string>{"quake", "hexen2"}));
    EXPECT_EQ(ids("wad3"), (std::vector<std::string>{"halflife"}));
    EXPECT_TRUE(ids("WAD2").empty());
    EXPECT_TRUE(ids("bsp").empty());
}

// The registry's WAD2 options combine every game's types; here that is only 0x43, from Quake and
// Hexen II. No game tolerates any type for wad3. A single profile's options hold only its own
// types: none for Half-Life and 0x43 for Hexen II.
TEST(GameProfileRegistry, ReadOptionsMergeEveryGamesToleratedTypes) {
    const auto& registry = GameProfileRegistry::standard();
    EXPECT_EQ(registry.readOptions(WAD2Format()).toleratedTextureLumpTypes, std::set<std::uint8_t>{0x43});
    EXPECT_TRUE(registry.readOptions(WAD3Format()).toleratedTextureLumpTypes.empty());
    for (const auto& profile : registry.profiles())
        EXPECT_TRUE(profile->toleratedTextureLumpTypes("wad3").empty()) << profile->id();
    EXPECT_TRUE(halfLife.readOptions(WAD2Format()).toleratedTextureLumpTypes.empty());
    EXPECT_EQ(hexen.readOptions(WAD2Format()).toleratedTextureLumpTypes, std::set<std::uint8_t>{0x43});
}

// An empty container takes the profile's id and its format's id: wad3 for Half-Life and wad2 for
// Hexen II.
TEST(GameProfileRegistry, EmptyContainersTakeTheGamesFormat) {
    const auto container = TextureContainer::empty(halfLife);
    EXPECT_EQ(container.formatID, "wad3");
    EXPECT_EQ(container.gameProfileID, "halflife");
    EXPECT_TRUE(container.lumps.empty());
    EXPECT_EQ(TextureContainer::empty(hexen).formatID, "wad2");
}

TEST(GameProfileRegistry, ReadingByGameIdUsesThatGamesToleratedTypesWithoutDetection) {
    // A texture stored under 0x43: Quake and Hexen II read it as a texture, Half-Life does not.
    const auto file =
        wadFile("WAD2", {RawEntry{nameField("WALL"), 0x43, 0, 0, 0, mipLump("WALL", 16, 16), 0, {}}});
    const WAD2Format format;
    // The given game's tolerated types apply directly: quake reads the 0x43 lump as a mip texture
    // and halflife does not.
    EXPECT_TRUE(format.read(file, "quake").lumps.at(0).payload().isMipTexture());
    EXPECT_FALSE(format.read(file, "halflife").lumps.at(0).payload().isMipTexture());
    // An unknown id reads as the first game but is kept as given.
    const auto unknown = format.read(file, "doom");
    EXPECT_TRUE(unknown.lumps.at(0).payload().isMipTexture());
    EXPECT_EQ(unknown.gameProfileID, "doom");
    const TextureContainerFormat& base = format;
    // readDirectory, called through the base class, also takes a game id and still reports the
    // lump's texture size.
    EXPECT_EQ(base.readDirectory(file, "hexen2").entries.at(0).facts.textureSize, (TextureSize{16, 16}));
    // Four bytes holding only the magic are too short, and read throws WADError.
    EXPECT_THROW(format.read(Bytes{'W', 'A', 'D', '2'}, "quake"), WADError);
}

TEST(GameProfiles, ClassifyNames) {
    struct Case {
        const GameProfile& profile;
        std::string name;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {quake, "*water1", Kind::liquid},
        {quake, "!lava", Kind::liquid},
        {quake, "SKY4", Kind::sky},
        {quake, "sky", Kind::sky},
        {quake, "{grate", Kind::transparent},
        {quake, "+0lava", Kind::animated},
        {quake, "+9slime", Kind::animated},
        {quake, "+0", Kind::animated},
        {quake, "+a", Kind::alternateAnimated},
        {quake, "+Jwall", Kind::alternateAnimated},
        {quake, "+k", Kind::solid},
        {quake, "+_x", Kind::solid},
        {quake, "+", Kind::solid},
        {quake, "+\xC3\xA9lava", Kind::solid}, // +é: not ASCII
        {quake, "-0rock", Kind::solid},
        {quake, "", Kind::solid},
        {quake, "sk", Kind::solid},
        {quake, "sky\xCC\x81", Kind::solid}, // "sky" with a combining accent on the y
        {hexen, "!lava", Kind::solid},
        {hexen, "{grate", Kind::solid},
        {hexen, "*water", Kind::liquid},
        {hexen, "+1torch", Kind::animated},
        {hexen, "sky1", Kind::sky},
        {halfLife, "!toxic", Kind::liquid},
        {halfLife, "WATER_blue", Kind::liquid},
        {halfLife, "laserbeam", Kind::liquid},
        {halfLife, "*lava", Kind::liquid},
        {halfLife, "-0rock", Kind::randomTiled},
        {halfLife, "-Arock", Kind::randomTiled},
        {halfLife, "-rock", Kind::solid},
        {halfLife, "~light", Kind::solid},
        {halfLife, "scrollwater", Kind::solid},
        {halfLife, "{fence", Kind::transparent},
        {halfLife, "+0lava", Kind::animated},
        {halfLife, "sky", Kind::sky},
    };
    // Each case is checked by name and by lump facts, so the two classify overloads must agree.
    for (const auto& c : cases) {
        EXPECT_EQ(c.profile.classify(c.name), c.kind) << c.profile.id() << " " << c.name;
        EXPECT_EQ(c.profile.classify(textureFacts(c.name)), c.kind) << c.profile.id() << " " << c.name;
    }
}

TEST(GameProfiles, SemanticPrefixes) {
    struct Case {
        const GameProfile& profile;
        std::string name, prefix;
    };
    const std::vector<Case> cases = {
        {quake, "Sky4", "Sky"},        {quake, "+Alava", "+A"},
        {quake, "+zed", "+"},          {quake, "+", "+"},
        {quake, "wall", ""},           {quake, "", ""},
        {quake, "*water", "*"},        {quake, "{grate", "{"},
        {quake, "+\xC3\xA9x", "+"},    {hexen, "{grate", ""},
        {hexen, "!lava", ""},          {hexen, "*water", "*"},
        {hexen, "+0torch", "+0"},      {halfLife, "WATERfall", "WATER"},
        {halfLife, "-0rock", "-0"},    {halfLife, "-rock", ""},
        {halfLife, "~light", "~"},     {halfLife, "ScrollWater", "Scroll"},
        {halfLife, "laser1", "laser"}, {halfLife, "!toxic", "!"},
        {halfLife, "{fence", "{"},     {halfLife, "+1lava", "+1"},
        {halfLife, "SKYbox", "SKY"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.profile.semanticPrefix(c.name), c.prefix) << c.profile.id() << " " << c.name;
}

// For Quake, the fullbright boundary lies between 223 and 224. Index 255 is not fullbright on
// transparent textures, while 254 still is. Hexen II and Half-Life have no fullbright index. Quake
// fullbrights glow on every kind except liquid and sky.
TEST(GameProfiles, FullbrightIndices) {
    EXPECT_FALSE(quake.isFullbright(255, Kind::transparent));
    EXPECT_TRUE(quake.isFullbright(255, Kind::solid));
    EXPECT_TRUE(quake.isFullbright(224, Kind::solid));
    EXPECT_FALSE(quake.isFullbright(223, Kind::solid));
    EXPECT_TRUE(quake.isFullbright(254, Kind::transparent));
    for (int index = 0; index < 256; ++index) {
        EXPECT_FALSE(hexen.isFullbright(static_cast<std::uint8_t>(index), Kind::solid));
        EXPECT_FALSE(halfLife.isFullbright(static_cast<std::uint8_t>(index), Kind::solid));
    }
    for (const Kind kind : {Kind::solid, Kind::liquid, Kind::sky, Kind::animated, Kind::alternateAnimated,
                            Kind::randomTiled, Kind::transparent, Kind::other})
        EXPECT_EQ(quake.fullbrightsGlow(kind), kind != Kind::liquid && kind != Kind::sky);
}

TEST(GameProfiles, HexenIIFingerprintsAndTranslucency) {
    // A Hexen II fingerprint is rtex or mtex in any case, then three digits, optionally after * or
    // +0, and the name may continue. Two digits, letters in place of digits, a { or ! or x in
    // front, an empty name, or a non-ASCII first character all fail. Quake has no fingerprints.
    for (const std::string name : {"rtex078", "*mtex123a", "RTEX001", "+0mtex999", "Mtex001\u00c9"})
        EXPECT_TRUE(hexen.isFingerprintName(name)) << name;
    for (const std::string name :
         {"rtex07", "rtexa78", "{rtex078", "!rtex078", "xrtex078", "", "\uff52tex078"})
        EXPECT_FALSE(hexen.isFingerprintName(name)) << name;
    EXPECT_FALSE(quake.isFingerprintName("rtex078"));

    // Hexen II translucency follows the * prefix alone; Quake has none.
    EXPECT_TRUE(hexen.isTranslucent(textureFacts("*RTEX078")));
    EXPECT_TRUE(hexen.isTranslucent(textureFacts("*lowlight2")));
    EXPECT_FALSE(hexen.isTranslucent(textureFacts("rtex078")));
    EXPECT_FALSE(quake.isTranslucent(textureFacts("*rtex078")));
}

TEST(GameProfiles, TransparentNames) {
    // Quake and Half-Life can mark a texture transparent by renaming; Hexen II cannot.
    ASSERT_NE(quake.transparencyByName(), nullptr);
    ASSERT_NE(halfLife.transparencyByName(), nullptr);
    EXPECT_EQ(hexen.transparencyByName(), nullptr);
    const auto& q = *quake.transparencyByName();
    // A { is prepended, and a 15-character name loses its last character so the result also stays
    // at 15.
    EXPECT_EQ(q.transparentName("wall"), "{wall");
    EXPECT_EQ(q.transparentName("abcdefghijklmno"), "{abcdefghijklmn");
    EXPECT_EQ(q.transparentName("{grate"), "{grate");
    // Names whose prefix already means something (*, +0, -0, or Half-Life's water) get no
    // transparent name, while a plain - name is renamed.
    EXPECT_EQ(q.transparentName("*water"), std::nullopt);
    EXPECT_EQ(q.transparentName("+0lava"), std::nullopt);
    const auto& h = *halfLife.transparencyByName();
    EXPECT_EQ(h.transparentName("-0rock"), std::nullopt);
    EXPECT_EQ(h.transparentName("water"), std::nullopt);
    EXPECT_EQ(h.transparentName("-rock"), "{-rock");
}

TEST(GameProfiles, HalfLifeDecals) {
    const IndexedImage level(16, 16, Bytes(256, 0));
    // Builds a texture whose only set palette colour is index 255.
    const auto withColour255 = [&](RGB8 colour) {
        Palette::Colors colours{};
        colours[255] = colour;
        return MipTexture({level}, Palette(colours));
    };
    const auto blue = withColour255({0, 0, 255});
    const auto brown = withColour255({10, 20, 30});
    // With a true flag, a transparent Half-Life texture yields its colour 255 unless that colour
    // is pure blue (0,0,255). A false flag, a solid texture, a texture with no palette, or the
    // Quake profile yield nothing.
    EXPECT_EQ(halfLife.decalColor(blue, Kind::transparent, true), std::nullopt);
    EXPECT_EQ(halfLife.decalColor(brown, Kind::transparent, true), (RGB8{10, 20, 30}));
    EXPECT_EQ(halfLife.decalColor(brown, Kind::transparent, false), std::nullopt);
    EXPECT_EQ(halfLife.decalColor(brown, Kind::solid, true), std::nullopt);
    EXPECT_EQ(halfLife.decalColor(MipTexture({level}), Kind::transparent, true), std::nullopt);
    EXPECT_EQ(quake.decalColor(brown, Kind::transparent, true), std::nullopt);

    // Only Half-Life recognises a decal WAD; DECALS.WAD matches, but decals.wad2 and a bare decals
    // do not.
    EXPECT_TRUE(halfLife.isDecalWAD("DECALS.WAD"));
    EXPECT_FALSE(halfLife.isDecalWAD("decals.wad2"));
    EXPECT_FALSE(halfLife.isDecalWAD("decals"));
    EXPECT_FALSE(quake.isDecalWAD("decals.wad"));

    // Half-Life refuses decals on scroll and random-tiled names, Hexen II accepts a { name, and
    // Quake refuses one.
    EXPECT_TRUE(halfLife.takesDecals(textureFacts("wall")));
    EXPECT_FALSE(halfLife.takesDecals(textureFacts("scrollwater")));
    EXPECT_FALSE(halfLife.takesDecals(textureFacts("-0rock")));
    EXPECT_TRUE(hexen.takesDecals(textureFacts("{grate")));
    EXPECT_FALSE(quake.takesDecals(textureFacts("{grate")));
}

TEST(GameProfiles, SizesGammaAndMapClues) {
    // Quake and Hexen II expect 256×128 skies. Half-Life has no sky size, and Quake has no size
    // for solids.
    EXPECT_EQ(quake.expectedSize(Kind::sky), (TextureSize{256, 128}));
    EXPECT_EQ(hexen.expectedSize(Kind::sky), (TextureSize{256, 128}));
    EXPECT_EQ(halfLife.expectedSize(Kind::sky), std::nullopt);
    EXPECT_EQ(quake.expectedSize(Kind::solid), std::nullopt);

    // Half-Life textures get the texture gamma unless they carry the Quake palette.
    const auto quakeColours = quake.palette().colors();
    const auto greyColours = Palette::greyRamp().colors();
    EXPECT_FALSE(halfLife.takesTextureGamma(quakeColours));
    EXPECT_TRUE(halfLife.takesTextureGamma(greyColours));
    // Only the full 256-colour Quake palette exempts a texture; its first 255 colours alone still
    // take the gamma. Quake textures never take it.
    EXPECT_TRUE(halfLife.takesTextureGamma(std::span(quakeColours).first(255)));
    EXPECT_FALSE(quake.takesTextureGamma(greyColours));

    for (const auto format : {MapTextures::Format::bsp29, MapTextures::Format::bsp2,
                              MapTextures::Format::bsp2Precursor, MapTextures::Format::bsp30}) {
        // Only Half-Life claims a map format, and only BSP30.
        EXPECT_EQ(halfLife.claimsMapFormat(format), format == MapTextures::Format::bsp30);
        EXPECT_FALSE(quake.claimsMapFormat(format));
        EXPECT_FALSE(hexen.claimsMapFormat(format));
    }
    // Half-Life has no sky scroll; Hexen II shares Quake's.
    EXPECT_EQ(halfLife.skyScroll(), std::nullopt);
    EXPECT_EQ(hexen.skyScroll(), quake.skyScroll());
}

// findBundle looks for RADIdu_RADIdu in ../share/<program name> and beside the program, preferring
// the share folder. With neither present it returns nullopt.
TEST(GameResources, BundleIsFoundInTheResourceFolderBeforeBesideTheProgram) {
    const TempFolder root;
    const fs::path program = root.path() / "bin" / "texelforge";
    fs::create_directories(program.parent_path());
    EXPECT_EQ(GameResources::findBundle(program), std::nullopt);
    fs::create_directories(root.path() / "bin" / "RADIdu_RADIdu");
    EXPECT_EQ(GameResources::findBundle(program), root.path() / "bin" / "RADIdu_RADIdu");
    fs::create_directories(root.path() / "share" / "texelforge" / "RADIdu_RADIdu");
    EXPECT_EQ(GameResources::findBundle(program), root.path() / "share" / "texelforge" / "RADIdu_RADIdu");
}

// A palette must be exactly 768 bytes. A missing file and a 769-byte file both give the missing
// message, and a 768-byte file comes back byte for byte.
TEST(GameResources, PalettesMustBe768Bytes) {
    const TempFolder bundle;
    EXPECT_EQ(fatalMessage([&] { GameResources::loadPalette(bundle.path(), "Quake"); }),
              "Quake palette missing from RADIdu resources");
    writeResource(bundle, "HexenII", "palette.lmp", 769);
    EXPECT_EQ(fatalMessage([&] { GameResources::loadPalette(bundle.path(), "HexenII"); }),
              "HexenII palette missing from RADIdu resources");
    writeResource(bundle, "Quake", "palette.lmp", 768);
    const auto bytes = readFile(bundle.path() / "Games" / "Quake" / "palette.lmp");
    EXPECT_EQ(GameResources::loadPalette(bundle.path(), "Quake").data(), bytes);
}

// A 16383-byte colormap is refused and a 16385-byte one accepted, with its table equal to the
// file's leading bytes. A missing file gives the same message as a wrong size.
TEST(GameResources, ColormapsMayCarryOneExtraByte) {
    const TempFolder bundle;
    writeResource(bundle, "Quake", "colormap.lmp", 16383);
    EXPECT_EQ(fatalMessage([&] { GameResources::loadColormap(bundle.path(), "Quake"); }),
              "Quake colormap missing from RADIdu resources");
    EXPECT_EQ(fatalMessage([&] { GameResources::loadColormap(bundle.path(), "HexenII"); }),
              "HexenII colormap missing from RADIdu resources");
    writeResource(bundle, "HexenII", "colormap.lmp", 16385);
    const auto bytes = readFile(bundle.path() / "Games" / "HexenII" / "colormap.lmp");
    const auto colormap = GameResources::loadColormap(bundle.path(), "HexenII");
    EXPECT_TRUE(std::equal(colormap.table().begin(), colormap.table().end(), bytes.begin()));
}

// Checks the bundle found beside the test binary. The Quake and Hexen II palettes match their
// files, and Half-Life uses a grey ramp with no colormap. The colormap checks are skipped when
// those files are absent.
TEST(GameResources, TheShippedResourcesLoadBesideTheTestProgram) {
    const fs::path bundle = GameResources::bundleFolder();
    EXPECT_EQ(bundle.filename(), "RADIdu_RADIdu");
    // The palettes are the game files byte for byte.
    EXPECT_EQ(quake.palette().data(), readFile(bundle / "Games" / "Quake" / "palette.lmp"));
    EXPECT_EQ(hexen.palette().data(), readFile(bundle / "Games" / "HexenII" / "palette.lmp"));
    EXPECT_EQ(halfLife.palette(), Palette::greyRamp());
    EXPECT_EQ(halfLife.colormap(), std::nullopt);
    if (!fs::exists(bundle / "Games" / "Quake" / "colormap.lmp") ||
        !fs::exists(bundle / "Games" / "HexenII" / "colormap.lmp"))
        GTEST_SKIP() << "the game colormaps are not among the resources yet";
    EXPECT_TRUE(quake.colormap().has_value());
    EXPECT_TRUE(hexen.colormap().has_value());
}

TEST(GameResourcesDeathTest, AMissingResourceStopsTheProcessWithItsMessage) {
    // The threadsafe style runs the dying statement in a fresh run of the test binary. Without the
    // guard, fatal must end the process and print its message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GameResources::fatal("Quake palette missing from RADIdu resources"),
                 "Quake palette missing from RADIdu resources");
}
