/*
 * Checks how the standard game profile registry picks a game for a texture container, a map source
 * and a compiled map. WAD2 fixtures are built in memory, read as Quake with lump type 0x43
 * tolerated, and handed to detectGame. The clues tested are an embedded palette close to a
 * profile's own, fingerprint names in at least half the textures, palette roughness of ramp
 * textures, worldspawn keys, and, for compiled maps, the format version and how the models lump
 * fits the faces. Real shared files are also checked when that data is present.
 */
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/BSP/MapTextures.h"

#include <cmath>
#include <map>
#include "RADIdu/Games/GameProfileRegistry.h"
#include "SharedData.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

using namespace radidu;
using namespace radidu::testing;

namespace {

// Every test asks the same standard registry and compares profiles by id.
const GameProfileRegistry& games() { return GameProfileRegistry::standard(); }


// Builds a WAD2 file from the entries, reads it as Quake with type 0x43 tolerated as a texture,
// and returns the detected game's id. It dereferences detectGame's result without a check, so each
// caller expects a game to be found.
std::string detectedWAD2(const std::vector<RawEntry>& entries) {
    const auto container = WAD2Format().read(wadFile("WAD2", entries), "quake", ReadOptions{{0x43}});
    return games().detectGame(container)->id();
}

// Raw bytes of a game's own palette, used to embed an exact copy of it in a fixture.
std::vector<std::uint8_t> paletteBytes(const std::string& game) { return games().resolve(game)->palette().data(); }

// A texture whose pixels are smooth under the given palette's ordering: a ramp of neighbouring indices.
std::vector<std::uint8_t> rampTexture(const std::string& name, std::uint8_t start) {
    // From byte 40 on, every byte cycles through start to start+7, so neighbouring pixels differ
    // by one index except at each wrap. For example, start 16 gives 16,17,…,23,16,… The test below
    // picks a start under 217, so start+7 never exceeds 255.
    auto lump = mipLump(name, 32, 32);
    for (std::size_t i = 40; i < lump.size(); ++i) lump[i] = static_cast<std::uint8_t>(start + (i % 8));
    return lump;
}

} // namespace

// A WAD3 container has a single candidate game, so it is reported as Half-Life even though it was
// read with the id quake. A container of the unknown format wad9 has no candidate, and detection
// falls back to the default profile, Quake.
TEST(GameDetection, WADsOfOneCandidateOrNoneNeedNoTest) {
    RawEntry texture = rawEntry("BRICK", wad3Lump("BRICK", 16, 16), 0x43);
    EXPECT_EQ(games().detectGame(WAD3Format().read(wadFile("WAD3", {texture}), "quake", {}))->id(), "halflife");
    const TextureContainer foreign({}, "wad9", "halflife");
    EXPECT_EQ(games().detectGame(foreign)->id(), "quake");
}

// Exact copies of a game's palette, stored under type 0x40, select that game.
TEST(GameDetection, EmbeddedPalettesDecideWhenCloseEnough) {
    EXPECT_EQ(detectedWAD2({rawEntry("PALETTE", paletteBytes("hexen2"), 0x40)}), "hexen2");
    EXPECT_EQ(detectedWAD2({rawEntry("PALETTE", paletteBytes("quake"), 0x40)}), "quake");
    // Far from every candidate: passed over; the fingerprint names then decide.
    auto far = paletteBytes("hexen2");
    // XOR with 0x40 moves every channel by 64 up or down, which takes the copy far from both
    // palettes. With the palette ignored, the only texture, rtex001, is a fingerprint name, so
    // Hexen II is chosen.
    for (auto& b : far) b = static_cast<std::uint8_t>(b ^ 0x40);
    EXPECT_EQ(detectedWAD2({rawEntry("PALETTE", far, 0x40), rawEntry("rtex001", mipLump("rtex001", 8, 8), 0x44)}), "hexen2");
    // Not described as a palette (wrong type): not looked at.
    EXPECT_EQ(detectedWAD2({rawEntry("PALETTE", paletteBytes("hexen2"), 0x42)}), "quake");
}

// Ten 8×8 textures: five fingerprint names out of ten (rtex100–rtex104) select Hexen II, but four
// out of ten fall back to Quake. The threshold is therefore half the textures.
TEST(GameDetection, FingerprintNamesDecideFromHalfTheTextures) {
    for (int fingerprints : {5, 4}) {
        std::vector<RawEntry> entries;
        for (int i = 0; i < 10; ++i) {
            const std::string name = i < fingerprints ? "rtex" + std::to_string(100 + i) : "wall" + std::to_string(i);
            entries.push_back(rawEntry(name, mipLump(name, 8, 8), 0x44));
        }
        // Textures below 32×32 leave the roughness test nothing to look at.
        EXPECT_EQ(detectedWAD2(entries), fingerprints == 5 ? "hexen2" : "quake") << fingerprints;
    }
}

// Roughness is zero for a flat image and for a single pixel, because neither has a differing
// neighbour.
TEST(GameDetection, Roughness) {
    const IndexedImage flat(4, 4, std::vector<std::uint8_t>(16, 7));
    EXPECT_EQ(GameProfileRegistry::roughness(flat, games().resolve("quake")->palette()), 0.0);
    Palette::Colors colors{};
    colors[1] = RGB8{3, 4, 0};
    const IndexedImage pair(2, 1, std::vector<std::uint8_t>{0, 1});
    // The row 0,1 under a palette with index 0 black and index 1 at (3,4,0) gives the colour
    // distance sqrt(9+16+0) = 5.
    EXPECT_EQ(GameProfileRegistry::roughness(pair, Palette(colors)), 5.0);
    EXPECT_EQ(GameProfileRegistry::roughness(IndexedImage(1, 1, std::vector<std::uint8_t>{3}), Palette(colors)), 0.0);
}

TEST(GameDetection, PaletteRoughnessPicksTheSmootherPalette) {
    // Find a run of 8 indices that is much smoother in Hexen II's palette than in Quake's.
    const auto quake = games().resolve("quake")->palette().colors();
    const auto hexen = games().resolve("hexen2")->palette().colors();
    // Sums the Euclidean colour distance of the seven neighbouring pairs among indices
    // start..start+7, the same adjacency rampTexture produces.
    auto runRoughness = [](const Palette::Colors& c, int start) {
        double sum = 0;
        for (int i = start; i < start + 7; ++i) {
            const double dr = c[static_cast<std::size_t>(i)].r - c[static_cast<std::size_t>(i + 1)].r;
            const double dg = c[static_cast<std::size_t>(i)].g - c[static_cast<std::size_t>(i + 1)].g;
            const double db = c[static_cast<std::size_t>(i)].b - c[static_cast<std::size_t>(i + 1)].b;
            sum += std::sqrt(dr * dr + dg * dg + db * db);
        }
        return sum;
    };
    int hexenStart = -1, quakeStart = -1;
    // Scans 8-index runs that end below index 224 and keeps the first run where one palette is
    // under a third as rough as the other. A ramp over that run should read as smoother in the
    // favoured palette.
    for (int s = 0; s + 8 <= 224; ++s) {
        if (hexenStart < 0 && runRoughness(hexen, s) * 3 < runRoughness(quake, s)) hexenStart = s;
        if (quakeStart < 0 && runRoughness(quake, s) * 3 < runRoughness(hexen, s)) quakeStart = s;
    }
    // The test requires a Hexen II–favouring run. A Quake-favouring run is optional, so its check
    // runs only if one was found.
    ASSERT_GE(hexenStart, 0);
    EXPECT_EQ(detectedWAD2({rawEntry("wall", rampTexture("wall", static_cast<std::uint8_t>(hexenStart)), 0x44)}), "hexen2");
    if (quakeStart >= 0) {
        EXPECT_EQ(detectedWAD2({rawEntry("wall", rampTexture("wall", static_cast<std::uint8_t>(quakeStart)), 0x44)}), "quake");
    }
}

TEST(GameDetection, ModelsFitFaces) {
    // Appends one 64-byte model record: 56 zero bytes, then the first face index and the face
    // count as 32-bit values.
    auto model = [](std::vector<std::uint8_t>& out, std::int32_t first, std::int32_t count) {
        out.resize(out.size() + 56, 0);
        putU32(out, static_cast<std::uint32_t>(first));
        putU32(out, static_cast<std::uint32_t>(count));
    };
    std::vector<std::uint8_t> ordered, backwards, overflowing, negative;
    model(ordered, 0, 10), model(ordered, 10, 5);
    model(backwards, 20, 1), model(backwards, 10, 1);
    model(overflowing, 90, 11);
    model(negative, -1, 1);
    // An empty lump fits zero faces. The ranges 0+10 and 10+5 fit 15 faces but not 14. The
    // backwards pair 20 then 10, the range 90+11 against 100 faces, and a negative first index all
    // fail.
    EXPECT_TRUE(GameProfileRegistry::modelsFitFaces({}, 64, 0));
    EXPECT_TRUE(GameProfileRegistry::modelsFitFaces(ordered, 64, 15));
    EXPECT_FALSE(GameProfileRegistry::modelsFitFaces(ordered, 64, 14));
    EXPECT_FALSE(GameProfileRegistry::modelsFitFaces(backwards, 64, 100));
    EXPECT_FALSE(GameProfileRegistry::modelsFitFaces(overflowing, 64, 100));
    EXPECT_FALSE(GameProfileRegistry::modelsFitFaces(negative, 64, 100));
    EXPECT_FALSE(GameProfileRegistry::modelsFitFaces(ordered, 80, 100)); // runs past the end as 80-byte entries
}

// Worldspawn keys pick a game only when they point to exactly one. A midi key gives Hexen II and a
// skyname key gives Half-Life. Both together, or only the unrecognised key message, give no
// result.
TEST(GameDetection, WorldspawnKeysDecideOnlyAlone) {
    MapFile map;
    map.worldspawnKeys = {"classname", "midi"};
    EXPECT_EQ(games().detectGame(map)->id(), "hexen2");
    map.worldspawnKeys = {"skyname"};
    EXPECT_EQ(games().detectGame(map)->id(), "halflife");
    map.worldspawnKeys = {"midi", "skyname"};
    EXPECT_FALSE(games().detectGame(map));
    map.worldspawnKeys = {"message"};
    EXPECT_FALSE(games().detectGame(map));
}

// Two named WAD2 files must read as Hexen II and every other WAD2 file as Quake, through both full
// and directory reads. WAD3 files must read as Half-Life. A BSP is Half-Life when detected as
// supported BSP30, otherwise Hexen II if its name contains _h2, otherwise Quake.
TEST(GameDetection, RealFiles) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    const std::map<std::string, std::string> hexenWADs = {{"ericw_hintskip.wad", "hexen2"},
                                                          {"built_qpakman_librequake_lq_utility.wad", "hexen2"}};
    for (const auto& path : sharedFiles("wad2")) {
        const auto name = path.filename().string();
        const auto expected = hexenWADs.count(name) ? "hexen2" : "quake";
        EXPECT_EQ(FormatRegistry::standard().read(readFile(path)).gameProfileID, expected) << name;
        EXPECT_EQ(FormatRegistry::standard().readDirectory(readFile(path)).gameProfileID, expected) << name;
    }
    for (const auto& path : sharedFiles("wad3"))
        EXPECT_EQ(FormatRegistry::standard().read(readFile(path)).gameProfileID, "halflife") << path.filename();

    for (const auto& path : sharedFiles("bsp")) {
        const auto name = path.filename().string();
        const auto bytes = readFile(path);
        // Every shared BSP must be recognised as a map before its game is checked.
        const auto format = MapTextures::detect(bytes);
        ASSERT_TRUE(format) << name;
        std::string expected = "quake";
        if (name.find("_h2") != std::string::npos) expected = "hexen2";
        if (*format == MapTextures::Detection::supported(MapTextures::Format::bsp30)) expected = "halflife";
        const auto detected = games().detectGameInMap(bytes);
        ASSERT_TRUE(detected) << name;
        EXPECT_EQ(detected->id(), expected) << name;
    }
}

namespace {

// A compiled map with a world entity, no textures, `faces` faces and the given models lump.
std::vector<std::uint8_t> compiledMap(MapTextures::Format format, const std::string& worldKeys, std::int64_t faces,
                                      const std::vector<std::uint8_t>& models) {
    std::map<int, std::vector<std::uint8_t>> lumps;
    // One worldspawn block; worldKeys must be whole key lines ending in a newline, as in the cases
    // below.
    const std::string entities = "{\n\"classname\" \"worldspawn\"\n" + worldKeys + "}\n";
    lumps[MapTextures::entitiesLump] = {entities.begin(), entities.end()};
    lumps[MapTextures::texturesLump] = {0, 0, 0, 0};
    // faces times the format's face record size gives exactly that many zeroed face records, for
    // the model ranges to be measured against.
    lumps[MapTextures::facesLump] = std::vector<std::uint8_t>(static_cast<std::size_t>(faces * MapTextures::faceRecordSize(format)), 0);
    lumps[MapTextures::modelsLump] = models;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(MapTextures::headerSize), 0);
    const std::uint32_t version = format == MapTextures::Format::bsp30 ? 30 : 29;
    // The header starts with the version as a little-endian 32-bit value: 30 for BSP30 and 29 for
    // the other formats.
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(version >> (8 * i));
    for (const auto& [index, data] : lumps) {
        // Each lump's directory entry sits at 4 + 8×index and holds the offset, then the size,
        // both little-endian. Lump index 3, for example, starts at byte 28.
        const auto at = 4 + 8 * static_cast<std::size_t>(index);
        // std::map iterates in ascending index order, so lumps follow the header in that order and
        // each offset is the output size so far.
        const auto offset = static_cast<std::uint32_t>(out.size()), size = static_cast<std::uint32_t>(data.size());
        for (int i = 0; i < 4; ++i) {
            out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
            out[at + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
        }
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

// Ten 64-byte model entries, each with one face of ten: they fit as 64-byte entries, not as 80-byte ones.
std::vector<std::uint8_t> quakeModels(std::size_t count) {
    std::vector<std::uint8_t> models;
    for (std::size_t i = 0; i < count; ++i) {
        models.resize(models.size() + 56, 0);
        // Record i covers face i alone, so count records fit exactly count faces. Ten records make
        // 640 bytes, a multiple of both 64 and 80 (8×80), so only the face ranges tell the two
        // layouts apart.
        putU32(models, static_cast<std::uint32_t>(i));
        putU32(models, 1);
    }
    return models;
}

} // namespace

// A BSP30 map is Half-Life despite carrying a Hexen II key. For BSP29, 128 bytes are a multiple of
// 64 only, and 160 zero bytes are a multiple of 80 (2×80) but not of 64 (2.5). With no models, the
// worldspawn keys decide. Bytes that are not a map give no result.
TEST(GameDetection, CompiledMaps) {
    using MapTextures::Format;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> map;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"BSP30 with a Hexen II key", compiledMap(Format::bsp30, "\"midi\" \"1\"\n", 0, {}), "halflife"},
        {"640-byte models fitting 64-byte entries", compiledMap(Format::bsp29, "", 10, quakeModels(10)), "quake"},
        {"models a multiple of 64 only", compiledMap(Format::bsp29, "", 2, quakeModels(2)), "quake"},
        {"models a multiple of 80 only", compiledMap(Format::bsp29, "", 0, std::vector<std::uint8_t>(160, 0)), "hexen2"},
        {"no models, a Hexen II key", compiledMap(Format::bsp29, "\"cd\" \"3\"\n", 0, {}), "hexen2"},
        {"no models, keys of two games", compiledMap(Format::bsp29, "\"midi\" \"1\"\n\"skyname\" \"x\"\n", 0, {}), std::nullopt},
        {"not a map", std::vector<std::uint8_t>{'P', 'A', 'C', 'K'}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto detected = games().detectGameInMap(c.map);
        // Turns the optional profile into an optional id, so that no result compares equal to
        // nullopt.
        EXPECT_EQ(detected ? std::optional<std::string>(detected->id()) : std::nullopt, c.expected) << c.what;
    }
}
