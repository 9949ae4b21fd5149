/*
 * Round-trips every real WAD2 and WAD3 file from the shared data folders, and checks each damaged
 * file against a table of expected outcomes. formatFor picks a reader from the file's own bytes.
 * entries slices a file's directory into raw lump bytes and unparsed entry fields, so the
 * rewritten file can be compared entry by entry even though the writer is free to place lumps at
 * other offsets. Both tests skip when their shared folder is absent.
 */
#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"
#include "SharedData.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

using namespace radidu;
using namespace radidu::testing;

namespace {

// Tries WAD3 first and falls back to WAD2 for anything WAD3 does not match, including bytes
// neither format recognises. Both format objects are built once and reused by every call.
const TextureContainerFormat& formatFor(const std::vector<std::uint8_t>& bytes) {
    static const WAD2Format wad2;
    static const WAD3Format wad3;
    return wad3.matches(bytes) ? static_cast<const TextureContainerFormat&>(wad3) : wad2;
}

// One directory entry: the lump's bytes, as its offset and size fields point to them, and the 24
// entry bytes that follow those two fields.
struct Entry {
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> kept; // size field, type, compression, pads, raw name field
};

// Reads the entry count at byte 4 and the directory offset at byte 8, then walks 32-byte entries.
// The first int32 of each entry is the lump's offset and the second its size. Example: a count of
// 2 with the directory at 100 reads entries at 100 and 132. Offsets are not kept in Entry, so the
// same lumps stored elsewhere in the file still compare equal.
std::vector<Entry> entries(const std::vector<std::uint8_t>& file) {
    const ByteReader r(file);
    std::vector<Entry> out;
    const auto count = r.int32(4), at = r.int32(8);
    for (std::int64_t i = 0; i < count; ++i) {
        const auto e = at + 32 * i;
        const auto bytes = r.bytes(r.int32(e), r.int32(e + 4));
        const auto kept = r.bytes(e + 8, 24);
        out.push_back({{bytes.begin(), bytes.end()}, {kept.begin(), kept.end()}});
    }
    return out;
}

} // namespace

TEST(RealWADs, EveryWADOpensAndIsWrittenBackLumpForLump) {
    SKIP_WITHOUT_SHARED_DATA("wad2");
    auto files = sharedFiles("wad2");
    const auto wad3 = sharedFiles("wad3");
    files.insert(files.end(), wad3.begin(), wad3.end());
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = readFile(path);
        const auto& format = formatFor(bytes);
        // Every file is read with the same game and read options, and the second read further down
        // repeats them so the two passes agree.
        const auto container = format.read(bytes, "quake", ReadOptions{{0x43}});
        EXPECT_FALSE(container.lumps.empty());
        const auto written = format.write(container);
        // The size the format predicts before writing must equal what it actually produced.
        EXPECT_EQ(static_cast<std::int64_t>(written.size()), format.fileSize(container));
        // Compared by directory position: lump i's bytes and its unparsed entry fields must both
        // survive the rewrite, while offsets, which the writer chooses afresh, are left out.
        const auto before = entries(bytes), after = entries(written);
        ASSERT_EQ(before.size(), after.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(before[i].bytes, after[i].bytes) << "lump " << i;
            EXPECT_EQ(before[i].kept, after[i].kept) << "entry " << i;
        }
        // A file in the writer's own layout comes back identical.
        EXPECT_EQ(format.write(format.read(written, "quake", ReadOptions{{0x43}})), written);
        // Half-Life textures decode with their palettes.
        if (format.id() == "wad3") {
            // Only lumps that decode as mip textures are checked; other lumps are skipped.
            for (const auto& lump : container.lumps) {
                if (const auto* texture = lump.mipTexture()) {
                    EXPECT_TRUE(texture->palette.has_value());
                }
            }
        }
    }
}

// Each file in the malformed folder has one outcome here: either the exact WADError it must throw,
// or the format and lump names it must open as.
TEST(RealWADs, EachDamagedWADGivesItsOwnErrorOrOpensAsWhatIsThere) {
    SKIP_WITHOUT_SHARED_DATA("malformed");
    // What opens: the format and the names of the lumps read.
    struct Opens {
        std::string format;
        std::vector<std::string> names;
    };
    const std::map<std::string, std::variant<WADError, Opens>> outcomes = {
        {"trenchbroom_bad_magic.wad", WADError::unknownFormat()},
        {"trenchbroom_directory_out_of_bounds.wad", WADError::directoryOutOfBounds(20, 32, 44)},
        {"trenchbroom_entry_count_too_large.wad", WADError::directoryOutOfBounds(12, 32, 43)},
        {"trenchbroom_entry_out_of_bounds.wad", WADError::lumpOutOfBounds(0, 1000, 10, 44)},
        {"trenchbroom_skips_empty_entry_name.wad", Opens{"wad2", {"", "real"}}},
        {"trenchbroom_too_small.wad", WADError::truncated(0, 12, 8)},
        {"trenchbroom_wad3_empty.wad", Opens{"wad3", {}}},
    };
    const auto files = sharedFiles("malformed");
    // Equal counts together with the contains check below mean every file has an outcome and every
    // outcome has a file. Adding or removing a file without updating the table fails here.
    ASSERT_EQ(files.size(), outcomes.size());
    for (const auto& path : files) {
        const auto name = path.filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(outcomes.contains(name));
        const auto& expected = outcomes.at(name);
        // Read as every document is: recognised by its first bytes.
        try {
            // Read through the standard registry, which picks the format itself, rather than
            // through formatFor.
            const auto container = FormatRegistry::standard().read(readFile(path));
            const auto* opens = std::get_if<Opens>(&expected);
            ASSERT_TRUE(opens) << "opened";
            EXPECT_EQ(container.formatID, opens->format);
            std::vector<std::string> names;
            for (const auto& lump : container.lumps)
                names.push_back(lump.name());
            EXPECT_EQ(names, opens->names);
            // What opens writes back.
            EXPECT_NO_THROW(FormatRegistry::standard().write(container));
        } catch (const WADError& error) {
            const auto* refused = std::get_if<WADError>(&expected);
            // A throw from a file that was expected to open fails here and shows the message.
            // Otherwise the error must compare equal to the expected one.
            ASSERT_TRUE(refused) << "refused: " << error.what();
            EXPECT_EQ(error, *refused);
        }
    }
}
