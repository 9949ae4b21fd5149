/*
 * Checks FormatRegistry::standard() as a whole. It identifies input by its first bytes, naming
 * known archive types it cannot read and rejecting empty or lower-case magic. It detects the game
 * unless a game ID is given. It refuses an unknown format ID on write before any output file is
 * created.
 */
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

using namespace radidu;
using namespace radidu::testing;

namespace {

// Records a test failure when the read succeeds instead of throwing.
WADError readError(std::vector<std::uint8_t> bytes) {
    try {
        FormatRegistry::standard().read(std::move(bytes));
    } catch (const WADError& e) {
        return e;
    }
    ADD_FAILURE() << "read succeeded";
    return WADError::tooLarge();
}

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace

TEST(FormatRegistry, RecognisesAndRefusesByFirstBytes) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        WADError expected;
    };
    // "WAD2abc" is 7 bytes against a 12-byte header, hence truncated(0, 12, 7). Magic bytes are
    // matched case-sensitively.
    const Case cases[] = {
        {"damaged WAD2", bytesOf("WAD2abc"), WADError::truncated(0, 12, 7)},
        {"PAK", bytesOf("PACK and more"), WADError::unsupportedFormat("Quake PAK archive")},
        {"PWAD", bytesOf("PWAD\x01\0\0\0"), WADError::unsupportedFormat("Doom PWAD")},
        {"IWAD", bytesOf("IWAD"), WADError::unsupportedFormat("Doom IWAD")},
        {"empty", {}, WADError::unknownFormat()},
        {"lower-case magic", bytesOf("wad2\0\0\0\0\x0c\0\0\0"), WADError::unknownFormat()},
    };
    for (const auto& c : cases) EXPECT_EQ(readError(c.bytes), c.expected) << c.what;
    // Format IDs are looked up exactly, so "WAD3" finds nothing.
    EXPECT_EQ(FormatRegistry::standard().format("wad3")->id(), "wad3");
    EXPECT_FALSE(FormatRegistry::standard().format("WAD3"));
}

TEST(FormatRegistry, ReadsDetectTheGameAndNamedReadsKeepTheGivenOne) {
    RawEntry texture;
    texture.name = nameField("BRICK");
    texture.type = 0x43;
    texture.data = wad3Lump("BRICK", 16, 16);
    const auto file = wadFile("WAD3", {texture});
    const auto& registry = FormatRegistry::standard();
    EXPECT_EQ(registry.read(file).gameProfileID, "halflife");
    EXPECT_EQ(registry.readDirectory(file).gameProfileID, "halflife");
    // A named read keeps the given ID even when no such game exists.
    EXPECT_EQ(registry.read(file, "nonsense").gameProfileID, "nonsense");
    EXPECT_EQ(registry.readDirectory(file, "quake").gameProfileID, "quake");

    // A named read uses only that game's tolerated types: Half-Life tolerates none in WAD2.
    RawEntry tolerated;
    tolerated.name = nameField("WALL");
    tolerated.type = 0x43;
    tolerated.data = mipLump("WALL", 16, 16);
    const auto wad2 = wadFile("WAD2", {tolerated});
    // A 0x43 mip lump in WAD2 reads as a texture when the game is detected or named as quake, but
    // not under halflife.
    EXPECT_TRUE(registry.read(wad2).lumps[0].mipTexture());
    EXPECT_TRUE(registry.read(wad2, "quake").lumps[0].mipTexture());
    EXPECT_FALSE(registry.read(wad2, "halflife").lumps[0].mipTexture());
}

TEST(FormatRegistry, WritingAnUnknownFormatFailsBeforeTouchingTheFile) {
    TempFolder folder;
    const TextureContainer container({}, "wad9", "quake");
    EXPECT_EQ(([&] {
                  try {
                      FormatRegistry::standard().write(container, folder / "out.wad");
                  } catch (const WADError& e) {
                      return e;
                  }
                  return WADError::tooLarge();
              }()),
              WADError::noWriter("wad9"));
    // The unknown format is caught before the output path is created.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wad"));
    EXPECT_THROW(FormatRegistry::standard().write(container), WADError);
    const TextureContainer wad2({}, "wad2", "quake");
    // A WAD2 with no lumps is written as its 12-byte header alone.
    EXPECT_EQ(FormatRegistry::standard().write(wad2).size(), 12u);
}
