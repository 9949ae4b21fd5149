/*
 * Tests MapUsage, which matches a WAD's texture names against the names a list of maps uses, and
 * MapUsage::Map::read, which reads a map's texture names and WAD list from compiled, RMF or MAP
 * bytes. The helpers build inputs in memory: map() gives a Map from a bare name list, mapText
 * writes MAP source, compiledMap lays out a Half-Life compiled map, and referenced makes a texture
 * entry without pixels. Each MapUsage is built from the WAD names, the maps in order and a game
 * profile, and its results index maps by their position in that list.
 */
#include "MapTestSupport.h"
#include "RMFBuilder.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/MapUsage.h"
#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/QuakeProfile.h"

#include <gtest/gtest.h>

#include <map>

using namespace radidu;
using maptest::sameError;
using maptest::thrown;
using Positions = std::vector<std::int64_t>;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One Quake profile shared by the tests that need no Half-Life rules.
const QuakeProfile quake;

// A Map is its file name, the texture names it uses and its WAD list; this one is named "map" and
// lists no WADs.
MapUsage::Map map(std::vector<std::string> names) {
    return {"map", std::move(names), {}};
}

Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

// MAP text: a world entity with a WAD list and one brush of the given face textures.
Bytes mapText(const std::vector<std::string>& faces, const std::string& wads) {
    // The world entity carries the WAD list as one semicolon-separated value, then the single
    // brush opens.
    std::string text = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"" + wads + "\"\n{\n";
    for (const auto& face : faces)
        text += "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) " + face + " 0 0 0 1 1\n";
    return bytesOf(text + "}\n}\n");
}

// A Half-Life compiled map: its entities and a texture directory of the given textures, in that order.
Bytes compiledMap(const std::string& entities, const std::vector<Bytes>& textures) {
    using radidu::testing::putU32;
    // The texture lump is a count word, one offset per texture, then the entries back to back.
    Bytes textureLump;
    putU32(textureLump, static_cast<std::uint32_t>(textures.size()));
    // Offsets are from the lump's start, so the first entry follows the count and the offset
    // table: three textures start at 4 + 12 = 16.
    std::uint32_t at = 4 + 4 * static_cast<std::uint32_t>(textures.size());
    for (const auto& texture : textures) {
        putU32(textureLump, at);
        at += static_cast<std::uint32_t>(texture.size());
    }
    for (const auto& texture : textures)
        textureLump.insert(textureLump.end(), texture.begin(), texture.end());

    // Version word 30, little-endian.
    Bytes out{30, 0, 0, 0};
    // Fifteen directory entries of offset and length, 8 bytes each, left zero so every lump not
    // placed is empty; data starts at byte 124.
    out.resize(4 + 15 * 8);
    // Each placed lump goes at the current end of the file, and its offset and size are written
    // little-endian into its directory entry; calling order decides file order.
    const auto place = [&](std::size_t lump, const Bytes& data) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        for (std::size_t i = 0; i < 4; ++i) {
            out[4 + 8 * lump + i] = static_cast<std::uint8_t>(offset >> (8 * i));
            out[8 + 8 * lump + i] = static_cast<std::uint8_t>(data.size() >> (8 * i));
        }
        out.insert(out.end(), data.begin(), data.end());
    };
    place(0, bytesOf(entities));
    place(2, textureLump);
    return out;
}

// A texture entry whose pixels the map leaves to a WAD: its header with every level offset 0.
Bytes referenced(const std::string& name) {
    // Width and height 16, then all four level offsets 0, so the entry names a texture but holds
    // no pixels.
    Bytes out;
    const auto field = radidu::testing::nameField(name);
    out.insert(out.end(), field.begin(), field.end());
    for (const std::uint32_t value : {16u, 16u, 0u, 0u, 0u, 0u})
        radidu::testing::putU32(out, value);
    return out;
}

} // namespace

TEST(MapUsage, NamesCompareIgnoringLetterCase) {
    // Map 0 names wall1 three times but shows up once in its list; map 1 is empty; Sky3, SKY3 and
    // sky3 are one missing name.
    const MapUsage usage({"WALL1", "Floor", "\u00C9CLAT"},
                         {map({"wall1", "wall1", "wall1"}), map({}), map({"Wall1", "\u00E9clat", "Sky3"}),
                          map({"SKY3", "sky3", "door"})},
                         quake);
    EXPECT_TRUE(usage.isUsed("Wall1"));
    EXPECT_FALSE(usage.isUsed("floor"));
    // Keys are the lowercased WAD names, mapped to the positions of the maps using them; unused
    // WAD names get no key.
    EXPECT_EQ(usage.usedBy,
              (std::unordered_map<std::string, Positions>{{"wall1", {0, 2}}, {"\u00E9clat", {2}}}));
    EXPECT_EQ(usage.missing,
              (std::vector<MapUsage::Missing>{{"Sky3", {2, 3}}, {"door", {3}}})); // spelled as first met
    EXPECT_EQ(usage.maps.size(), 4u); // the empty map keeps its place
    // mapsUsing returns the Map values themselves, in position order.
    EXPECT_EQ(usage.mapsUsing("WALL1"), (std::vector<MapUsage::Map>{usage.maps[0], usage.maps[2]}));
    EXPECT_TRUE(usage.mapsUsing("floor").empty());

    // With no maps, nothing is used and nothing is missing.
    const MapUsage none({"WALL1"}, {}, quake);
    EXPECT_TRUE(none.usedBy.empty());
    EXPECT_TRUE(none.missing.empty());
}

TEST(MapUsage, OneFrameOfAnAnimationUsesEveryFrameOfIt) {
    const HalfLifeProfile halfLife;
    struct Case {
        std::string what;
        const GameProfile& profile;
        std::vector<std::string> wad;
        std::vector<std::string> used;
        std::unordered_map<std::string, Positions> usedBy;
        std::vector<std::string> missing;
    };
    const Case cases[] = {
        {"one frame",
         quake,
         {"+0lava", "+1lava", "wall"},
         {"+0lava"},
         {{"+0lava", {0}}, {"+1lava", {0}}},
         {}},
        {"a frame the WAD lacks",
         quake,
         {"+0lava", "+1lava"},
         {"+2LAVA"},
         {{"+0lava", {0}}, {"+1lava", {0}}},
         {"+2LAVA"}},
        {"variants and letter case",
         quake,
         {"+0Lava", "+alava"},
         {"+1LAVA"},
         {{"+0lava", {0}}, {"+alava", {0}}},
         {"+1LAVA"}},
        {"random tiles share the base",
         halfLife,
         {"-0rock", "+0rock", "rock"},
         {"+1rock"},
         {{"-0rock", {0}}, {"+0rock", {0}}},
         {"+1rock"}},
        {"plain names are no frames", quake, {"+0lava", "lava"}, {"lava"}, {{"lava", {0}}}, {}},
    };
    // Each case uses one map, so every used name has position 0.
    for (const auto& c : cases) {
        const MapUsage usage(c.wad, {map(c.used)}, c.profile);
        EXPECT_EQ(usage.usedBy, c.usedBy) << c.what;
        // Only the missing names are compared here, not their positions.
        std::vector<std::string> missing;
        for (const auto& entry : usage.missing)
            missing.push_back(entry.name);
        EXPECT_EQ(missing, c.missing) << c.what;
    }
}

TEST(MapUsage, ReadsCompiledMapsRMFAndMAPSources) {
    using radidu::testing::RMF;
    // Embedded textures come before referenced ones, whatever the directory's order.
    const Bytes compiled =
        compiledMap("{\n\"classname\" \"worldspawn\"\n\"wad\" \"a.wad;b.wad\"\n}\n",
                    {referenced("CRATE"), radidu::testing::wad3Lump("+0lava", 16, 16), referenced("crate")});
    // The embedded "+0lava" comes first, then the referenced entries in directory order; CRATE and
    // crate both stay, and the WAD list is the worldspawn value split at semicolons.
    const MapUsage::Map fromCompiled = MapUsage::Map::read(compiled, "e1m1.bsp");
    EXPECT_EQ(fromCompiled, (MapUsage::Map{"e1m1.bsp", {"+0lava", "CRATE", "crate"}, {"a.wad", "b.wad"}}));

    const Bytes rmf = RMF::file({RMF::solidObject({RMF::face("CRATE"), RMF::face("floor")})},
                                {{"classname", "worldspawn"}, {"wad", "x.wad"}});
    // The expected RMF result has no WAD list although the world entity has a wad key.
    EXPECT_EQ(MapUsage::Map::read(rmf, "room.rmf"), (MapUsage::Map{"room.rmf", {"CRATE", "floor"}, {}}));

    // In MAP source BRICK is dropped as a repeat of brick, ignoring case, and the first spelling
    // is kept.
    EXPECT_EQ(MapUsage::Map::read(mapText({"brick", "BRICK", "sky1"}, "gfx.wad;base.wad"), "start.map"),
              (MapUsage::Map{"start.map", {"brick", "sky1"}, {"gfx.wad", "base.wad"}}));

    // The reader chosen by the bytes reports the failure.
    const Bytes quake2{'I', 'B', 'S', 'P', 38, 0, 0, 0};
    // The IBSP magic with version 38 is recognised and refused as unsupported, not read as a
    // Half-Life map.
    EXPECT_TRUE(sameError(thrown([&] { MapUsage::Map::read(quake2, "q2.bsp"); }),
                          WADError::unsupportedFormat("Quake 2 or Quake 3 map")));
    const Bytes oldRMF = RMF::header(1.8f);
    // An RMF header of version 1.8 is refused and its version is named in the error.
    EXPECT_TRUE(sameError(thrown([&] { MapUsage::Map::read(oldRMF, "old.rmf"); }),
                          WADError::unsupportedFormat("Hammer map (RMF 1.8)")));
    // MAP text that ends inside an entity fails as truncated.
    EXPECT_EQ(thrown([&] { MapUsage::Map::read(bytesOf("{ \"classname\""), "cut.map"); }).kind(),
              WADError::Kind::truncated);
}
