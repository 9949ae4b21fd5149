/*
 * Reads textures out of compiled maps: the shared BSP files when that folder exists, and small
 * BSP29 files built in code. Each case passes a list of paths to MapImport::read and checks what
 * comes back. That is the textures in order, the game of the whole import and of each texture, the
 * notes on textures a map lacks, and one failure sentence per unreadable file. The last test
 * checks that map and map-source types are recognised by extension alone.
 */
#include "Import/MapImport.h"
#include "MapFixtures.h"
#include "TestSupport.h"

#include "Document/DocumentModel.h"
#include "Support/ContentType.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace texelforge;
namespace fs = std::filesystem;

namespace {

// The macro is a string literal joined to "/bsp" at compile time; the first test skips when the
// folder isn't there.
const fs::path maps = TEXELFORGE_SHARED_DATA "/bsp";

std::vector<std::string> textureNames(const MapImport& import) {
    std::vector<std::string> names;
    for (const auto& texture : import.textures)
        names.push_back(texture.name());
    return names;
}

// textureGames is keyed by texture id; at() throws when a texture has no game, which fails the
// test instead of reading past the map.
std::string gameOf(const MapImport& import, std::size_t texture) {
    return import.textureGames.at(import.textures[texture].id())->id();
}

} // namespace

// The five cases cover BSP29, BSP2, 2PSB, Hexen II and BSP30 layouts; the game is checked both for
// the import and for its first texture.
TEST(MapImportTests, RealMapsGiveTheirTexturesAndGames) {
    if (!fs::is_directory(maps)) GTEST_SKIP() << "no shared maps at " << maps;
    struct Case {
        const char* file;
        std::size_t textures;
        const char* first;
        const char* game;
    };
    const Case cases[] = {
        {"compiled_librequake_start_bsp29.bsp", 57, "skip", "quake"},
        {"compiled_librequake_b_bh10_bsp2.bsp", 7, "skip", "quake"},
        {"compiled_librequake_b_bh10_2psb.bsp", 7, "skip", "quake"},
        {"compiled_librequake_b_bh10_h2.bsp", 7, "skip", "hexen2"},
        {"compiled_ericw_hl_currents_bsp30.bsp", 8, "hltest", "halflife"},
    };
    for (const auto& c : cases) {
        const auto import = MapImport::read({maps / c.file});
        ASSERT_EQ(import.textures.size(), c.textures) << c.file;
        EXPECT_EQ(import.textures.front().name(), c.first) << c.file;
        EXPECT_EQ(import.game->id(), c.game) << c.file;
        EXPECT_EQ(gameOf(import, 0), c.game) << c.file;
        EXPECT_TRUE(import.failures.isEmpty()) << c.file;
    }

    // The same map twice: each texture once.
    const auto twice = MapImport::read(
        {maps / "compiled_librequake_b_bh10_q1.bsp", maps / "compiled_librequake_b_bh10_q1.bsp"});
    EXPECT_EQ(twice.textures.size(), 7u);

    // The game of the first map that gives textures; every texture keeps its own map's.
    const auto quakeFirst =
        MapImport::read({maps / "sledge_aaa.bsp", maps / "compiled_librequake_b_bh10_q1.bsp",
                         maps / "compiled_ericw_hl_currents_bsp30.bsp"});
    EXPECT_EQ(quakeFirst.game->id(), "quake");
    EXPECT_EQ(gameOf(quakeFirst, quakeFirst.textures.size() - 1), "halflife");
    const auto halfLifeFirst =
        MapImport::read({maps / "trenchbroom_cube.bsp", maps / "compiled_ericw_hl_currents_bsp30.bsp"});
    EXPECT_EQ(halfLifeFirst.game->id(), "halflife");

    // What a map lacks, in the notes' order; a map without textures says so.
    const auto notex =
        MapImport::read({maps / "compiled_ericw_hl_basic_bsp30_notex.bsp", maps / "sledge_aaa.bsp"});
    EXPECT_EQ(notex.notes,
              (QStringList{
                  "“compiled_ericw_hl_basic_bsp30_notex.bsp” uses 1 texture it doesn’t contain; it stays in "
                  "the WAD the map was built with: hltest.",
                  "“compiled_ericw_hl_basic_bsp30_notex.bsp” lists 1 texture that was missing when it was "
                  "built; its name wasn’t kept.",
                  "“sledge_aaa.bsp” contains no textures."}));
    EXPECT_TRUE(notex.textures.empty());
}

// The names differ only in case. WALL1 and wall1 have the same pixels (fill 3) and are kept once
// under the first map's name. floor (fill 4) and FLOOR (fill 9) differ, so both are kept. door and
// gate have no pixels and are reported as staying in the WAD, joined with "and".
TEST(MapImportTests, TexturesMetAgainAreKeptOnceAndOthersOfTheSameNameBeside) {
    test::TempFolder temp;
    const auto first =
        test::writeBytes(temp / "first.bsp", test::bsp29({{"WALL1", 16, 3}, {"floor", 16, 4}}));
    const auto second = test::writeBytes(
        temp / "second.bsp",
        test::bsp29(
            {{"wall1", 16, 3}, {"FLOOR", 16, 9}, {"door", 16, std::nullopt}, {"gate", 16, std::nullopt}}));
    const auto import = MapImport::read({first, second});
    EXPECT_EQ(textureNames(import), (std::vector<std::string>{"WALL1", "floor", "FLOOR"}));
    EXPECT_EQ(import.notes,
              QStringList{"“second.bsp” uses 2 textures it doesn’t contain; they stay in the WAD the "
                          "map was built with: door and gate."});
    EXPECT_TRUE(import.failures.isEmpty());
    // Nothing to say: no note, whatever the count.
    EXPECT_FALSE(MapImport::read({first}).note(2));
}

TEST(MapImportTests, FilesThatAreNoReadableMapEachGiveTheirSentence) {
    test::TempFolder temp;
    // A 64-pixel texture makes a 5480-byte record: a 40-byte header plus 4096+1024+256+64 pixels.
    // Cutting the file at 200 bytes therefore ends it inside the texture, so it reads as damaged.
    const auto map = test::bsp29({{"wall", 64, 1}});
    const auto text = test::writeBytes(temp / "text.bsp", {'h', 'e', 'l', 'l', 'o', ' ', 'm', 'a', 'p', '!'});
    const auto truncated = test::writeBytes(temp / "truncated.bsp", {map.begin(), map.begin() + 200});
    // An IBSP magic with version 38 is recognised as Quake 2 or 3 and refused with its own
    // sentence.
    const auto quake2 = test::writeBytes(temp / "q2.bsp", {'I', 'B', 'S', 'P', 38, 0, 0, 0});
    fs::create_directory(temp / "folder.bsp");
    const auto import = MapImport::read({text, truncated, quake2, temp / "folder.bsp", temp / "missing.bsp"});
    EXPECT_TRUE(import.textures.empty());
    // With no file read, the game falls back to quake.
    EXPECT_EQ(import.game->id(), "quake");
    EXPECT_EQ(import.failures,
              (QStringList{
                  "“text.bsp” isn’t a Quake, Hexen II, or Half-Life map.",
                  "“truncated.bsp” is damaged and can’t be read.",
                  "“q2.bsp” is a Quake 2 or Quake 3 map. Texelforge reads the textures of Quake, Hexen II, "
                  "or Half-Life maps.",
                  "“folder.bsp” couldn’t be read.", "“missing.bsp” couldn’t be read."}));
    // With only failures, note(0) titles them "No textures were added" and joins the sentences
    // with blank lines.
    const auto note = import.note(0);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->title, "No textures were added");
    EXPECT_EQ(note->message, import.failures.join("\n\n"));
}

TEST(MapImportTests, MapTypesComeFirstAndAreKnownByExtension) {
    EXPECT_EQ(MapImport::mapTypes().front(), "application/x-texelforge-bsp");
    EXPECT_EQ(MapImport::mapSourceTypes().mid(0, 2),
              (QStringList{"text/x-texelforge-map", "application/x-texelforge-rmf"}));
    test::TempFolder temp;
    const auto bsp = test::writeBytes(temp / "E1M1.BSP", test::bsp29({}));
    const auto source = test::writeBytes(temp / "start.map", {'{', '}'});
    const QString bspPath = QString::fromStdString(bsp.string());
    const QString sourcePath = QString::fromStdString(source.string());
    EXPECT_TRUE(ContentType::conforms(bspPath, MapImport::mapTypes()));
    EXPECT_TRUE(ContentType::conforms(bspPath, DocumentModel::importableTypesAndFolders()));
    // A .bsp is importable only through the list that also takes folders, not the plain importable
    // types.
    EXPECT_FALSE(ContentType::conforms(bspPath, DocumentModel::importableTypes()));
    EXPECT_TRUE(ContentType::conforms(sourcePath, MapImport::mapSourceTypes()));
    // The map-source type also conforms to text/plain, which is why a plain text editor can be the
    // default for it.
    EXPECT_TRUE(ContentType::conforms(sourcePath, {"text/plain"}));
    EXPECT_FALSE(ContentType::conforms(sourcePath, MapImport::mapTypes()));
}
