#include "MapTestSupport.h"
#include "RADIdu/Formats/MAP/MapFile.h"
#include "RADIdu/Formats/WADError.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

using namespace radidu;
using maptest::expectSameMap;
using maptest::sameError;
using maptest::thrown;

namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

MapFile readText(std::string_view text) {
    return MapFile::read(bytesOf(text));
}

// Three face points for brushes written in the tests.
constexpr std::string_view points = "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 )";

std::string brush(std::initializer_list<std::string_view> faces) {
    std::string text = "{\n";
    for (const auto face : faces)
        text += std::string(face) + "\n";
    return text + "}\n";
}

std::string standardFace(std::string_view name) {
    return std::string(points) + " " + std::string(name) + " 0 0 0 1 1";
}

} // namespace

TEST(MapFile, ReadsNamesWadsAndWorldKeysOfEveryFaceFormat) {
    const std::string text =
        "// Game: Quake\n"
        "{\n"
        "\"classname\" \"worldspawn\"\n"
        "\"wad\" \"gfx.wad;base.wad\"\n" +
        brush({standardFace("brick"),
               std::string(points) + " valve [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1",       // Valve 220
               std::string(points) + " ( ( 1 0 0 ) ( 0 1 0 ) ) primitive 0 0 0"}) + // brush primitive
        "{ brushDef { " +
        std::string(points) + " ( ( 1 0 0 ) ( 0 1 0 ) ) q3prim 0 0 0 } }\n" +
        "{ patchDef2 { patchtex ( 3 3 0 0 0 ) ( ( ( 0 0 0 0 0 ) ) ) } }\n" + // patch contents are not faces
        "}\n"
        "{\n\"classname\" \"func_door\"\n\"wad\" \"other.wad\"\n" +
        brush({standardFace("{grate"), standardFace("\"quoted name\""), standardFace("BRICK")}) + "}\n";

    const MapFile expected{{"brick", "valve", "primitive", "q3prim", "{grate", "quoted name"},
                           {"gfx.wad", "base.wad"},
                           {"classname", "wad"}};
    expectSameMap(readText(text), expected);
}

TEST(MapFile, TextureNamesAreKeptOnceAsFirstWritten) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"{\n" + brush({standardFace("BRICK")}) + brush({standardFace("brick")}) + "}", {"BRICK"}},
        {"{\n" + brush({standardFace("__TB_empty"), standardFace("wall")}) + "}", {"wall"}},
        // Latin-1 capitals fold too; names come out as UTF-8.
        {"{\n" + brush({standardFace("caf\xC9"), standardFace("caf\xE9")}) + "}", {"caf\u00C9"}},
        // A name needs three groups right before it: one group or a stray ")" in between resets the count.
        {"{\n" +
             brush({"( 0 0 0 ) ( 1 1 1 ) notaname ( 2 2 2 ) alsonot",
                    "( 0 0 0 ) ( 1 1 1 ) ) ( 2 2 2 ) stillnot"}) +
             "}",
         {}},
        // Blanks include NUL and vertical tab; comments may stand anywhere; one "/" starts a word.
        {std::string("{\0\v", 3) + brush({"( 0 0 0 ) // a comment ( 9 9 9 )\n( 1 1 1 ) ( 2 2 2 ) /slash"}) +
             "}",
         {"/slash"}},
        // Parentheses end a word, braces inside a word do not.
        {"{\n" + brush({"( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 )a{b}(0)"}) + "}", {"a{b}"}},
        // A compiled map's entities lump: no brushes at all.
        {"{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"light\"\n}\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readText(c.text).textureNames, c.names) << c.text;
}

TEST(MapFile, WadListIsSplitAndTrimmedButNotResolved) {
    struct Case {
        std::string value;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"gfx.wad; ;base.wad ", {"gfx.wad", "base.wad"}},
        {"C:\\quake\\id1\\gfx.wad;..\\wads\\x.wad", {"C:\\quake\\id1\\gfx.wad", "..\\wads\\x.wad"}},
        {"\t\xA0"
         "a.wad\xA0;;",
         {"a.wad"}},
        {"a.wad\n", {"a.wad\n"}}, // line breaks are not trimmed
        {"/abs/\xE9.wad", {"/abs/\u00E9.wad"}},
        {"", {}},
        {" ; ", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readText("{ \"wad\" \"" + c.value + "\" }").wadPaths, c.paths) << c.value;
    }
    EXPECT_EQ(readText("{ \"_wad\" \"x.wad\" }").wadPaths, std::vector<std::string>{"x.wad"});
}

TEST(MapFile, WorldKeysComeFromTheFirstOrAWorldspawnEntity) {
    // Keys are lower-cased; a later key replaces an earlier value; comments may separate key and value.
    const MapFile mixedCase =
        readText("{ \"Wad\" // why not\n \"a.wad\" \"MESSAGE\" \"hi\" \"wad\" \"b.wad\" }");
    EXPECT_EQ(mixedCase.worldspawnKeys, (std::set<std::string>{"wad", "message"}));
    EXPECT_EQ(mixedCase.wadPaths, std::vector<std::string>{"b.wad"});

    // The first entity counts as the world even without a classname; a later worldspawn replaces its keys
    // but not a WAD list that is already known; other entities change nothing.
    const MapFile twoWorlds = readText("{ \"wad\" \"first.wad\" \"sounds\" \"1\" }\n"
                                       "{ \"classname\" \"light\" \"light\" \"300\" }\n"
                                       "{ \"classname\" \"WorldSpawn\" \"wad\" \"second.wad\" }\n");
    EXPECT_EQ(twoWorlds.worldspawnKeys, (std::set<std::string>{"classname", "wad"}));
    EXPECT_EQ(twoWorlds.wadPaths, std::vector<std::string>{"first.wad"});

    // A world without a WAD list leaves it to a later world.
    EXPECT_EQ(readText("{ }\n{ \"classname\" \"worldspawn\" \"_wad\" \"late.wad\" }").wadPaths,
              std::vector<std::string>{"late.wad"});
}

TEST(MapFile, DamagedOrForeignTextFailsWithTheRightError) {
    constexpr std::int64_t atEnd = -1; // stands for the input's byte count
    struct Case {
        std::string text;
        std::optional<std::int64_t> truncatedAt; // nothing: unknownFormat
    };
    const Case cases[] = {
        {"", std::nullopt},
        {" \n\t\r", std::nullopt},
        {"// only a comment", std::nullopt},
        {"hello {", std::nullopt},
        {"( {", std::nullopt},
        {"{abc }", std::nullopt},
        {"{ } x", 5},                                     // something other than an entity after one
        {"{ } {", atEnd},                                 // a second entity cut short
        {"{ \"a\" b }", 7},                               // a key followed by a word
        {"{ \"a\" }", 7},                                 // a key followed by the entity's end
        {"{ \"a\"", atEnd},                               // a key at the end of the bytes
        {"{ \"a\" \"b\"", atEnd},                         // inside an entity
        {"{ \"abc", atEnd},                               // a quote without its end
        {"{ }\n\"abc", atEnd},                            // the same between entities
        {"{ { ( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 ) tex", atEnd}, // inside a brush
        {"{ { ( 0 0 ( 1", atEnd},                         // inside a bracketed group
        {"{ { { }", atEnd},                               // inside a nested block of a brush
    };
    for (const auto& c : cases) {
        const auto offset = c.truncatedAt == atEnd ? static_cast<std::int64_t>(c.text.size()) : c.truncatedAt;
        const WADError expected = offset ? WADError::truncated(*offset, 1, 0) : WADError::unknownFormat();
        EXPECT_TRUE(sameError(thrown([&] { readText(c.text); }), expected)) << c.text;
    }
}

TEST(MapFile, EveryCutOfAMapReadsOrFailsCleanly) {
    const std::string text =
        "{ \"classname\" \"worldspawn\" \"wad\" \"a.wad\"\n" +
        brush({standardFace("one"), std::string(points) + " two [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1"}) +
        "}\n{ \"classname\" \"func_wall\" " + brush({standardFace("three")}) + "}\n";
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const auto cut = bytesOf(std::string_view(text).substr(0, n));
        try {
            MapFile::read(cut);
        } catch (const WADError& e) {
            EXPECT_TRUE(e.kind() == WADError::Kind::truncated || e.kind() == WADError::Kind::unknownFormat)
                << n << ": " << e.what();
        }
    }
    // Deep nesting is counted, not recursed into.
    const std::string deep = "{ {" + std::string(100000, '(') + std::string(100000, ')') + " }\n}";
    EXPECT_TRUE(readText(deep).textureNames.empty());
}

TEST(MapFile, RealMapSourcesRead) {
    const std::filesystem::path folder = std::filesystem::path(TEXELFORGE_SHARED_DATA) / "map";
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no shared map sources at " << folder;

    // Exact results for a few files; every other one must read with a world and a WAD list.
    const std::map<std::string, MapFile> expected{
        {"ericw_hl_basic.map", {{"hltest"}, {"deprecated/hlwad.wad"}, {"classname", "mapversion", "wad"}}},
        // Only the editor's placeholder on its faces.
        {"ericw_q1_csg_standard.map", {{}, {"deprecated/free_wad.wad"}, {"classname", "wad"}}},
        // Written Orangestuff8, oRangestuff8, orAngestuff8, ...: one name, the first spelling.
        {"ericw_q1_cube_case_insensitive.map",
         {{"Orangestuff8"},
          {"deprecated/free_wad.wad", "deprecated/fence.wad", "deprecated/origin.wad",
           "deprecated/hintskip.wad"},
          {"_tb_def", "_wateralpha", "classname", "mapversion", "wad"}}},
        {"ericw_testslime_standard.map",
         {{"*slime_s2", "bolt1"}, {"free_wad.wad"}, {"classname", "spawnflags", "wad"}}},
    };
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++files;
        try {
            const MapFile map = MapFile::read(data);
            if (const auto it = expected.find(name); it != expected.end()) {
                expectSameMap(map, it->second);
                continue;
            }
            EXPECT_FALSE(map.textureNames.empty());
            EXPECT_FALSE(map.wadPaths.empty());
            EXPECT_TRUE(map.worldspawnKeys.contains("classname"));
            if (name == "librequake_start.map") {
                EXPECT_EQ(map.wadPaths.size(), 9u);
            }
            if (name == "hlu_test_fog.map") {
                // Absolute Windows paths stay as written.
                EXPECT_EQ(map.wadPaths.front(),
                          "\\Program Files (x86)\\Steam\\steamapps\\common\\Half-Life\\valve\\halflife.wad");
                EXPECT_TRUE(map.worldspawnKeys.contains("maxrange"));
            }
        } catch (const WADError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_GT(files, 0u);
}
