/*
 * Exercises the shared WAD container reader and writer through WAD2Format and WAD3Format.
 * Hand-built files from WADFixtures are read, damaged by patching single little-endian fields, and
 * compared against the exact WADError each damage should raise. Round-trip tests read a file into
 * a TextureContainer, write it back, and compare directory entries and lump bytes through
 * ByteReader. Further tests cover four-byte lump padding, size prediction by fileSize, streaming
 * writes to disk, and failures from unreadable sources or oversize output. The last test covers
 * the WADFile helpers that report which byte extents of a file are directory and lumps.
 */
#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace radidu;
using namespace radidu::testing;

namespace {

// Read options shared by these tests; the tolerated-type tests in WADFormatTests show that listing
// 0x43 here lets a WAD2 lump stored with that type byte still be read as a texture.
const ReadOptions quakeOptions{{0x43}};

// Reads the file expecting it to fail and returns the WADError it threw, so cases can compare
// errors by value.
WADError readError(std::vector<std::uint8_t> file) {
    try {
        WAD2Format().read(std::move(file), "quake", quakeOptions);
    } catch (const WADError& e) {
        return e;
    }
    // A successful read is recorded as a test failure; unknownFormat is returned only so the
    // function still yields a value, and the caller's comparison may then fail as well.
    ADD_FAILURE() << "read succeeded";
    return WADError::unknownFormat();
}

// Writes v little-endian into four existing bytes starting at at; the vector must already hold at
// least at + 4 bytes, since indexing does not grow it.
void setU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int s = 0; s < 4; ++s) bytes[at + static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(v >> (8 * s));
}


// The raw directory entries of a file: offset, stored size, then the 24 kept bytes.
std::vector<std::vector<std::uint8_t>> rawEntries(const std::vector<std::uint8_t>& file) {
    const ByteReader r(file);
    // The header holds the entry count at offset 4 and the directory offset at 8, and each entry
    // takes 32 bytes.
    const auto count = r.int32(4), at = r.int32(8);
    std::vector<std::vector<std::uint8_t>> out;
    for (std::int64_t i = 0; i < count; ++i) {
        const auto bytes = r.bytes(at + 32 * i, 32);
        out.emplace_back(bytes.begin(), bytes.end());
    }
    return out;
}

} // namespace

// The good file is 12 header bytes, one 64-byte lump at offset 12 and one 32-byte entry, so size
// is 108; each copy below breaks one field.
TEST(WADFile, DamagedDirectoriesGiveTheirErrors) {
    const auto good = wadFile("WAD2", {rawEntry("A", patternBytes(64))});
    const auto size = static_cast<std::int64_t>(good.size());

    // Eleven bytes cannot hold the 12-byte header, which is reported as truncated at 0, needing 12
    // with 11 present.
    auto elevenBytes = std::vector<std::uint8_t>(good.begin(), good.begin() + 11);
    auto badMagic = good;
    badMagic[3] = '3';
    auto negativeCount = good;
    // 0xFFFFFFFF read as a signed count is -1.
    setU32(negativeCount, 4, 0xFFFFFFFF);
    auto directoryAt8 = good;
    // A directory at offset 8 overlaps the header and is rejected, even though 32 bytes from there
    // still lie inside the file.
    setU32(directoryAt8, 8, 8);
    // Dropping the last byte leaves the directory at size - 32 needing 32 bytes, with only size -
    // 1 bytes in the file.
    auto shortDirectory = std::vector<std::uint8_t>(good.begin(), good.end() - 1);
    auto pastEnd = good;
    // Sets the lone entry's stored size to 97, so the lump at 12 would end at 109, one past the
    // 108-byte file; the error reports entry 0, offset 12, size 97 and the file size.
    setU32(pastEnd, good.size() - 32 + 4, static_cast<std::uint32_t>(size - 12 + 1));
    auto negativeOffset = good;
    // 0xFFFFFFF0 as a signed offset is -16, which the error reports together with the lump's
    // 64-byte size.
    setU32(negativeOffset, good.size() - 32, 0xFFFFFFF0);
    // Three empty lumps give a 108-byte file. Every entry is then pointed at offset 0 with the
    // whole file as its size, so the lumps claim 324 bytes in total. Two such entries are accepted
    // in the next test, while three are reported as suspicious.
    auto threeWholeFileLumps = wadFile("WAD2", {rawEntry("A", {}), rawEntry("B", {}), rawEntry("C", {})});
    const auto tripleSize = static_cast<std::int64_t>(threeWholeFileLumps.size());
    for (int i = 0; i < 3; ++i) {
        setU32(threeWholeFileLumps, threeWholeFileLumps.size() - 96 + 32 * static_cast<std::size_t>(i), 0);
        setU32(threeWholeFileLumps, threeWholeFileLumps.size() - 96 + 32 * static_cast<std::size_t>(i) + 4,
               static_cast<std::uint32_t>(tripleSize));
    }

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        WADError expected;
    };
    const Case cases[] = {
        {"eleven bytes", elevenBytes, WADError::truncated(0, 12, 11)},
        {"wrong magic", badMagic, WADError::unknownFormat()},
        {"negative count", negativeCount, WADError::invalidLumpCount(-1)},
        {"directory at 8", directoryAt8, WADError::directoryOutOfBounds(8, 32, size)},
        {"directory one byte short", shortDirectory, WADError::directoryOutOfBounds(size - 32, 32, size - 1)},
        {"lump one byte past the end", pastEnd, WADError::lumpOutOfBounds(0, 12, size - 11, size)},
        {"negative lump offset", negativeOffset, WADError::lumpOutOfBounds(0, -16, 64, size)},
        {"three whole-file lumps", threeWholeFileLumps, WADError::suspiciousDirectory(3 * tripleSize, tripleSize)},
    };
    // Each case must throw exactly its expected error; the description names the failing case.
    for (const auto& c : cases) EXPECT_EQ(readError(c.file), c.expected) << c.what;
}

// Two entries that each cover the whole file, header and directory included, stay within what the
// reader allows.
TEST(WADFile, TwoWholeFileLumpsAreAccepted) {
    auto file = wadFile("WAD2", {rawEntry("A", {}), rawEntry("B", {})});
    const auto size = static_cast<std::uint32_t>(file.size());
    for (std::size_t i = 0; i < 2; ++i) {
        setU32(file, file.size() - 64 + 32 * i, 0);
        setU32(file, file.size() - 64 + 32 * i + 4, size);
    }
    const auto container = WAD2Format().read(file, "quake", quakeOptions);
    EXPECT_EQ(container.lumps.size(), 2u);
}

// A header alone, with zero lumps and the directory offset at 12 just after it, reads as an empty
// container and writes back to the same 12 bytes.
TEST(WADFile, EmptyFilesAndEmptyContainers) {
    std::vector<std::uint8_t> empty = {'W', 'A', 'D', '2', 0, 0, 0, 0, 12, 0, 0, 0};
    const auto container = WAD2Format().read(empty, "quake", quakeOptions);
    EXPECT_TRUE(container.lumps.empty());
    EXPECT_EQ(container.formatID, "wad2");
    EXPECT_EQ(container.gameProfileID, "quake");
    EXPECT_EQ(WAD2Format().write(container), empty);
    EXPECT_EQ(WAD2Format().fileSize(container), 12);
}

TEST(WADFile, UntouchedLumpsComeBackByteForByte) {
    // Odd gaps, a stated size that disagrees, pad bytes, junk after name terminators, a 16-byte name.
    std::vector<RawEntry> entries;
    // The gap of 3 puts this mip lump at offset 15, which is not a multiple of four.
    entries.push_back(rawEntry("WALL1", mipLump("WALL1", 16, 16)));
    entries.back().gapBefore = 3;
    entries.back().name[8] = 'x'; // after the terminating 0
    // A 16-byte name fills the field with no terminating 0, and the stated size of 12345 disagrees
    // with the 5 stored bytes.
    entries.push_back(rawEntry("", patternBytes(5), 0x42));
    entries.back().name = nameField("ABCDEFGHIJKLMNOP");
    entries.back().pad1 = 7;
    entries.back().pad2 = 9;
    entries.back().statedSize = 12345;
    entries.push_back(rawEntry("SOUND", patternBytes(7), 0x43));
    entries.back().compression = 1;
    entries.back().gapBefore = 1;
    // Five junk bytes also sit before the directory.
    const auto original = wadFile("WAD2", entries, 5);

    const WAD2Format format;
    const auto container = format.read(original, "quake", quakeOptions);
    ASSERT_EQ(container.lumps.size(), 3u);
    EXPECT_EQ(container.lumps[1].name(), "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(container.lumps[0].mipTexture());

    const auto written = format.write(container);
    EXPECT_EQ(static_cast<std::int64_t>(written.size()), format.fileSize(container));
    // Compared entry by entry: bytes 8 to 31 must be unchanged, the stored size kept, and the lump
    // bytes equal at their new offsets. Each new offset must be a multiple of four, even though
    // the source offsets were not.
    const auto before = rawEntries(original), after = rawEntries(written);
    ASSERT_EQ(after.size(), 3u);
    const ByteReader in(original), out(written);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::equal(before[i].begin() + 8, before[i].end(), after[i].begin() + 8)) << i;
        const ByteReader a(before[i]), b(after[i]);
        EXPECT_EQ(a.uint32(4), b.uint32(4));
        const auto oldBytes = in.bytes(a.uint32(0), a.uint32(4));
        const auto newBytes = out.bytes(b.uint32(0), b.uint32(4));
        EXPECT_TRUE(std::equal(oldBytes.begin(), oldBytes.end(), newBytes.begin(), newBytes.end())) << i;
        EXPECT_EQ(b.uint32(0) % 4, 0u);
    }
    // A file already laid out by the writer comes back identical.
    EXPECT_EQ(format.write(format.read(written, "quake", quakeOptions)), written);
}

// Lump A holds 5 bytes at 12 and is padded with 3 zeros to 20, where B's 4 bytes start; the
// directory then begins at 24, and two 32-byte entries make 88 bytes.
TEST(WADFile, LumpsArePaddedToFourBytes) {
    TextureContainer container({Lump(UUID(), "A", LumpPayload::opaque(0x42, patternBytes(5))),
                                Lump(UUID(), "B", LumpPayload::opaque(0x42, patternBytes(4)))},
                               "wad2", "quake");
    const auto file = WAD2Format().write(container);
    const auto entries = rawEntries(file);
    EXPECT_EQ(ByteReader(entries[0]).uint32(0), 12u);
    EXPECT_EQ(ByteReader(entries[1]).uint32(0), 20u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 17, file.begin() + 20), std::vector<std::uint8_t>(3, 0));
    EXPECT_EQ(ByteReader(file).uint32(8), 24u);
    EXPECT_EQ(file.size(), 24u + 64);
}

// After renaming, the 17-character name is cut to its first 15 characters plus a terminating 0 in
// the 16-byte field at entry bytes 16 to 31. pad1, at entry byte 14, comes back as 0 instead of 3.
TEST(WADFile, RenamedLumpsGetAFreshEntryWithAtMostFifteenScalars) {
    auto raw = rawEntry("", patternBytes(8), 0x42);
    raw.name = nameField("ABCDEFGHIJKLMNOP");
    raw.pad1 = 3;
    const auto file = wadFile("WAD2", {raw});
    auto container = WAD2Format().read(file, "quake", quakeOptions);
    container.lumps[0].setName("ABCDEFGHIJKLMNOPQ");
    const auto entries = rawEntries(WAD2Format().write(container));
    EXPECT_EQ(std::string(entries[0].begin() + 16, entries[0].begin() + 31), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(entries[0][31], 0);
    EXPECT_EQ(entries[0][14], 0); // pad bytes are not carried into a fresh entry
}

// The slice claims 2147483647 bytes from a 16-byte source, so the encoder must judge the size from
// slice lengths alone.
TEST(WADFile, TooLargeFilesProduceNothing) {
    // A slice that claims 2 GiB: the size is known without reading it.
    auto source = FileSource::inMemory(patternBytes(16));
    TextureContainer container({Lump(UUID(), "HUGE", LumpPayload::opaque(0x42, FileSlice(source, 0, 2147483647)))},
                               "wad2", "quake");
    std::size_t emitted = 0;
    try {
        // encode hands its output to the callback in pieces; the tooLarge error has to come before
        // the first piece, which the zero emitted count checks.
        WADFile::encode(container, WAD2Format().layout(), [&](std::span<const std::uint8_t> piece) { emitted += piece.size(); });
        FAIL() << "no error";
    } catch (const WADError& e) {
        EXPECT_EQ(e, WADError::tooLarge());
    }
    EXPECT_EQ(emitted, 0u);
}

// fileSize is the 12-byte header plus, for each lump, its encoded size rounded up to a multiple of
// four and a 32-byte entry; for example, the 13-byte lump B counts as 16 + 32.
TEST(WADFile, FileSizeAddsPaddedLumpsAndEntries) {
    const WAD3Format format;
    TextureContainer container({Lump("A", *WAD3Format::decodeOwned(wad3Lump("A", 16, 16))),
                                Lump(UUID(), "B", LumpPayload::opaque(0x42, patternBytes(13)))},
                               "wad3", "halflife");
    std::int64_t expected = 12;
    for (const auto& lump : container.lumps) expected += (format.encodedSize(lump) + 3) / 4 * 4 + 32;
    EXPECT_EQ(format.fileSize(container), expected);
    EXPECT_EQ(static_cast<std::int64_t>(format.write(container).size()), expected);
}

// Forty 256 by 128 textures are written through the path-based write, and the file on disk must
// match the in-memory bytes.
TEST(WADFile, StreamingWriteMatchesTheInMemoryWrite) {
    TempFolder folder;
    std::vector<Lump> lumps;
    for (int i = 0; i < 40; ++i)
        lumps.push_back(Lump("T" + std::to_string(i), *WAD3Format::decodeOwned(wad3Lump("T", 256, 128, static_cast<std::uint8_t>(i)))));
    const TextureContainer container(lumps, "wad3", "halflife");
    const WAD3Format format;
    format.write(container, folder / "out.wad");
    EXPECT_EQ(readFile(folder / "out.wad"), format.write(container));
    // Writing into a folder that does not exist throws the filesystem error rather than a
    // WADError.
    EXPECT_THROW(format.write(container, folder / "missing" / "out.wad"), std::filesystem::filesystem_error);
}

// The lump's original entry refers to bytes in a file source. Binding that source to in.wad and
// then replacing in.wad with 10 bytes leaves the lump unreadable.
TEST(WADFile, AnUnreadableLumpFailsTheWriteWithItsName) {
    TempFolder folder;
    const auto file = wadFile("WAD2", {rawEntry("WALL", mipLump("WALL", 16, 16))});
    writeFile(folder / "in.wad", file);
    auto container = WAD2Format().read(file, "quake", quakeOptions);
    ASSERT_TRUE(container.lumps[0].originalEntry()->slice.source()->bind(folder / "in.wad", false));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeFile(folder / "in.wad", patternBytes(10));
    EXPECT_FALSE(container.lumps[0].isReadable());
    try {
        WAD2Format().write(container, folder / "out.wad");
        FAIL() << "no error";
    } catch (const WADError& e) {
        // The error names the lump whose bytes could not be read.
        EXPECT_EQ(e, WADError::unreadable("WALL"));
    }
}

// lumpExtents takes raw directory bytes and the file size and returns sorted extents, while
// directoryExtent takes the header and the file size.
TEST(WADFile, TheNamedPartsAreTheDirectoryAndTheLumpsInsideTheFileJoinedWhereTheyNearlyTouch) {
    // A directory of 32-byte entries, each only offset and stored size mattering here.
    const auto directoryOf = [](const std::vector<std::pair<std::int64_t, std::int64_t>>& lumps) {
        // Every entry byte is zero except the offset and stored size, which are stored as unsigned
        // 32-bit values, so -8 goes in as 0xFFFFFFF8.
        std::vector<std::uint8_t> bytes(lumps.size() * 32, 0);
        for (std::size_t i = 0; i < lumps.size(); ++i) {
            setU32(bytes, i * 32, static_cast<std::uint32_t>(lumps[i].first));
            setU32(bytes, i * 32 + 4, static_cast<std::uint32_t>(lumps[i].second));
        }
        return bytes;
    };
    using Extent = WADFile::Extent;
    const struct {
        const char* what;
        std::vector<std::pair<std::int64_t, std::int64_t>> lumps;
        std::vector<Extent> expected;
    } cases[] = {
        {"none", {}, {}},
        {"in a row, padded", {{12, 30}, {44, 8}, {52, 100}}, {{12, 140}}},
        {"out of order, overlapping", {{500, 10}, {12, 100}, {50, 20}}, {{12, 100}, {500, 10}}},
        {"apart", {{12, 4}, {1000, 4}}, {{12, 4}, {1000, 4}}},
        {"outside the file, negative or empty: left out", {{12, 4}, {4000, 200}, {-8, 4}, {700, 0}}, {{12, 4}}},
    };
    // In the padded row, 12 + 30 ends at 42, two bytes short of 44, yet the three lumps merge into
    // one extent from 12 to 152, while 12 to 16 and 1000 to 1004 stay apart. A lump lying inside
    // another adds nothing, and lumps past 4096, with a negative offset or with size 0 are
    // dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WADFile::lumpExtents(directoryOf(c.lumps), 4096), c.expected);
    }

    // A header with count 3 and the directory at 100: the directory needs 96 bytes and ends at
    // exactly 196.
    std::vector<std::uint8_t> header{'W', 'A', 'D', '2', 0, 0, 0, 0, 0, 0, 0, 0};
    setU32(header, 4, 3);
    setU32(header, 8, 100);
    EXPECT_EQ(WADFile::directoryExtent(header, 196), (Extent{100, 96}));
    EXPECT_FALSE(WADFile::directoryExtent(header, 195)); // the directory runs past the end
    // Fewer than 12 header bytes yield no extent.
    EXPECT_FALSE(WADFile::directoryExtent(std::span(header).first(11), 196));
    setU32(header, 8, 4);
    EXPECT_FALSE(WADFile::directoryExtent(header, 196)); // inside the header
    setU32(header, 4, 0xFFFFFFFF);
    setU32(header, 8, 100);
    EXPECT_FALSE(WADFile::directoryExtent(header, 196)); // a negative count
}
