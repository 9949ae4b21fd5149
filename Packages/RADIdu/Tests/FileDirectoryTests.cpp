// The directory read from an opened file against the one read from the file's bytes, and what it reads.

#include "RADIdu/Binary/FileSource.h"
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Games/GameProfileRegistry.h"
#include "SharedData.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

using namespace radidu;
using namespace radidu::testing;

namespace {

using Outcome = std::variant<TextureDirectory, WADError>;

// Reads the directory straight from bytes in memory, turning a WADError into the outcome so that
// failures compare like results.
Outcome fromBytes(const std::vector<std::uint8_t>& bytes) {
    try {
        return FormatRegistry::standard().readDirectory(bytes);
    } catch (const WADError& error) {
        return error;
    }
}

// The same read through an opened FileSource; a WADError from opening or from reading lands in the
// outcome.
Outcome fromFile(const std::filesystem::path& path) {
    try {
        return FormatRegistry::standard().readDirectory(FileSource::open(path));
    } catch (const WADError& error) {
        return error;
    }
}

// Equal facts (ids aside), byte counts, game and format, and lumps of equal content and entries; or the
// same error.
void expectSameOutcome(const Outcome& expected, const Outcome& actual) {
    // When the bytes fail, the file read must fail too, with an equal error.
    if (const auto* error = std::get_if<WADError>(&expected)) {
        const auto* other = std::get_if<WADError>(&actual);
        ASSERT_NE(other, nullptr) << "read from the file where the bytes fail with " << error->what();
        EXPECT_EQ(*other, *error);
        return;
    }
    const auto* other = std::get_if<TextureDirectory>(&actual);
    // ASSERT returns from this helper only; the caller's loop goes on to its next file or case.
    ASSERT_NE(other, nullptr) << "the file fails with " << std::get<WADError>(actual).what();
    const auto& a = std::get<TextureDirectory>(expected);
    const auto& b = *other;
    EXPECT_EQ(b.formatID, a.formatID);
    EXPECT_EQ(b.gameProfileID, a.gameProfileID);
    ASSERT_EQ(b.entries.size(), a.entries.size());
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        // Entry ids differ between the two reads, so the expected id is copied in before the facts
        // are compared whole.
        LumpFacts facts = b.entries[i].facts;
        facts.id = a.entries[i].facts.id;
        EXPECT_EQ(facts, a.entries[i].facts);
        EXPECT_EQ(b.entries[i].byteCount, a.entries[i].byteCount);
        // Lumps made from each directory must match in content, original entry and stored texture
        // type, and each keeps the id of its own entry.
        const Lump x = a.lump(a.entries[i]), y = b.lump(b.entries[i]);
        EXPECT_EQ(y.id(), b.entries[i].id());
        EXPECT_TRUE(y.hasSameContent(x));
        EXPECT_EQ(y.originalEntry(), x.originalEntry());
        EXPECT_EQ(y.storedTextureType(), x.storedTextureType());
    }
}

// The palette's raw colour bytes, used below as the body of a palette lump.
std::vector<std::uint8_t> colourBytes(const Palette& palette) {
    return palette.data();
}

} // namespace

TEST(FileDirectory, RealWADsGiveTheDirectoryOrErrorOfTheirBytes) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"wad2", "wad3", "malformed"}) {
        const auto found = sharedFiles(folder);
        files.insert(files.end(), found.begin(), found.end());
    }
    // Guards against passing with no files to compare.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        // The bytes' outcome is the expected one; the file read must reproduce it.
        expectSameOutcome(fromBytes(readFile(path)), fromFile(path));
    }
}

TEST(FileDirectory, CraftedFilesGiveTheDirectoryOrErrorOfTheirBytes) {
    const auto hexenColours = colourBytes(GameProfileRegistry::standard().profile("hexen2")->palette());
    // A mip texture stored under type 0x43 in a WAD2 file.
    auto tolerated = rawEntry("tolerated", mipLump("tolerated", 16, 16), 0x43);
    // Twenty bytes, too short to hold a texture header.
    auto shortTexture = rawEntry("short", std::vector<std::uint8_t>(20, 7));
    auto outOfBounds = rawEntry("far", mipLump("far", 16, 16));
    outOfBounds.statedSize = 100000;
    std::vector<std::uint8_t> shiftedLevels = mipLump("shifted", 16, 16);
    shiftedLevels[24] = 44; // level 0 no longer where the standard layout puts it, still within the lump

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // From empty and cut-short files, other formats and bad counts, to files holding every kind of
    // lump; each must read the same from bytes as from a file.
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"three bytes", {'W', 'A', 'D'}},
        {"header cut short", {'W', 'A', 'D', '2', 1, 0, 0, 0}},
        {"Doom PWAD", wadFile("PWAD", {rawEntry("wall", mipLump("wall", 16, 16))})},
        {"Quake PAK", {'P', 'A', 'C', 'K', 12, 0, 0, 0, 0, 0, 0, 0}},
        {"negative count", {'W', 'A', 'D', '2', 0xFF, 0xFF, 0xFF, 0xFF, 12, 0, 0, 0}},
        {"directory beyond the end", {'W', 'A', 'D', '2', 1, 0, 0, 0, 12, 0, 0, 0}},
        {"textures, a picture, a palette, conchars, a compressed lump",
         wadFile("WAD2", {rawEntry("wall", mipLump("wall", 64, 64)),
                          rawEntry("+0slime", mipLump("+0slime", 32, 32, 3)),
                          rawEntry("pic", {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4}, 0x42),
                          rawEntry("palette", hexenColours, 0x40),
                          rawEntry("conchars", std::vector<std::uint8_t>(16384, 1)),
                          rawEntry("packed", mipLump("packed", 16, 16), 0x44, 1)})},
        {"texture under a tolerated type, short and shifted textures",
         wadFile("WAD2", {tolerated, shortTexture, rawEntry("shifted", shiftedLevels)})},
        {"lump beyond the end", [&] {
             auto bytes = wadFile("WAD2", {rawEntry("wall", mipLump("wall", 16, 16))});
             bytes[bytes.size() - 28] = 0x7F; // the stored size
             return bytes;
         }()},
        {"WAD3 textures, one without room for its palette",
         wadFile("WAD3", {rawEntry("brick", wad3Lump("brick", 32, 32), 0x43),
                          rawEntry("{fence", wad3Lump("{fence", 16, 16, 5, 3), 0x43),
                          rawEntry("cut", mipLump("cut", 16, 16), 0x43)})},
    };
    // Every case rewrites the same file, so each file read sees only that case's bytes.
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(folder / "file.wad", c.bytes);
        expectSameOutcome(fromBytes(c.bytes), fromFile(folder / "file.wad"));
    }
}

TEST(FileDirectory, EveryEntryDecodesToTheLumpOfAWholeReadEachTime) {
    const auto hexenColours = colourBytes(GameProfileRegistry::standard().profile("hexen2")->palette());
    const std::vector<std::vector<std::uint8_t>> files = {
        wadFile("WAD2", {rawEntry("wall", mipLump("wall", 64, 64)), rawEntry("tolerated", mipLump("t", 16, 16), 0x43),
                         rawEntry("short", std::vector<std::uint8_t>(20, 7)),
                         rawEntry("palette", hexenColours, 0x40),
                         rawEntry("conchars", std::vector<std::uint8_t>(16384, 1)),
                         rawEntry("packed", mipLump("packed", 16, 16), 0x44, 1)}),
        wadFile("WAD3", {rawEntry("brick", wad3Lump("brick", 32, 32), 0x43),
                         rawEntry("cut", mipLump("cut", 16, 16), 0x43), rawEntry("logo", {1, 2, 3}, 0x42)}),
    };
    TempFolder folder;
    for (const auto& bytes : files) {
        writeFile(folder / "file.wad", bytes);
        // The full read of the bytes is the reference for both kinds of directory.
        const auto whole = FormatRegistry::standard().read(bytes);
        // Both directories go through the same checks; a failing file read ends the test, since
        // std::get throws when the outcome holds the error.
        for (const auto& directory : {FormatRegistry::standard().readDirectory(bytes),
                                      std::get<TextureDirectory>(fromFile(folder / "file.wad"))}) {
            ASSERT_EQ(directory.entries.size(), whole.lumps.size());
            for (std::size_t i = 0; i < whole.lumps.size(); ++i) {
                SCOPED_TRACE(whole.lumps[i].name());
                const auto& entry = directory.entries[i];
                // Decoding twice must give equal lumps, and the decoded facts must be the ones the
                // directory reported.
                const Lump first = entry.decode(), again = entry.decode();
                EXPECT_EQ(again, first);
                EXPECT_EQ(first.facts(), entry.facts);
                EXPECT_TRUE(first.hasSameContent(whole.lumps[i]));
                EXPECT_EQ(first.originalEntry(), whole.lumps[i].originalEntry());
                EXPECT_EQ(first.storedTextureType(), whole.lumps[i].storedTextureType());
                // The directory's byte count must agree with the original entry of the full read.
                EXPECT_EQ(entry.byteCount, whole.lumps[i].originalEntry()->byteCount());
            }
        }
    }
}

TEST(FileDirectory, ReadsTheHeaderDirectoryAndTextureHeadersOnly) {
    // Twenty 64 × 64 WAD3 textures whose content varies with i, and a 5000-byte picture lump.
    std::vector<RawEntry> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back(rawEntry("brick" + std::to_string(i),
                                   wad3Lump("brick", 64, 64, static_cast<std::uint8_t>(i)), 0x43));
    entries.push_back(rawEntry("logo", std::vector<std::uint8_t>(5000, 9), 0x42));
    TempFolder folder;
    writeFile(folder / "bricks.wad", wadFile("WAD3", entries));

    const auto source = FileSource::open(folder / "bricks.wad");
    // The count below leaves nothing for the picture lump's 5000 bytes or any texture pixels: the
    // directory is 21 entries of 32 bytes.
    const auto directory = FormatRegistry::standard().readDirectory(source);
    // The signature and the header, the directory, and 40 bytes of each of the 20 textures.
    EXPECT_EQ(source->fileBytesRead(), 12 + 12 + 21 * 32 + 20 * 40);

    // A level is read when it is asked for, and only that level.
    const Lump lump = directory.lump(directory.entries[3]);
    // Taken after the lump is made, so only the pixel access is measured.
    const auto before = source->fileBytesRead();
    const auto pixels = lump.mipTexture()->mips[2].pixelArray();
    ASSERT_TRUE(pixels);
    // Level 2 of a 64 × 64 texture is 16 × 16 = 256 bytes.
    EXPECT_EQ(source->fileBytesRead() - before, 16 * 16);
    const auto stored = wad3Lump("brick", 64, 64, 3);
    // Level 2 follows the 40-byte header, level 0's 4096 bytes and level 1's 32 × 32 = 1024, and
    // entry 3 was built with 3 as its last argument.
    EXPECT_EQ(*pixels, std::vector<std::uint8_t>(stored.begin() + 40 + 4096 + 1024,
                                                 stored.begin() + 40 + 4096 + 1024 + 256));
}
