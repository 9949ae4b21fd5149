/*
 * Feeds RMF bytes to RMFFile::read; the files come from the RMF builder, from hand-patched copies
 * of them, or from the shared rmf folder. Readable files are compared as MapFile values with
 * expectSameMap. Failures are caught with thrown and compared with sameError, so each kind of
 * damage must give a specific WADError with the expected offsets and counts.
 */
#include "MapTestSupport.h"
#include "RMFBuilder.h"
#include "RADIdu/Binary/ByteWriter.h"
#include "RADIdu/Formats/RMF/RMFFile.h"
#include "RADIdu/Formats/WADError.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <variant>

using namespace radidu;
using maptest::expectSameMap;
using maptest::sameError;
using maptest::thrown;
using radidu::testing::RMF;

namespace {

using Bytes = std::vector<std::uint8_t>;


// A solid with one DEEP face, wrapped in depth groups; depth 0 leaves the solid directly in the
// world.
Bytes nestedGroups(int depth) {
    Bytes inner = RMF::solidObject({RMF::face("DEEP")});
    for (int i = 0; i < depth; ++i)
        inner = RMF::groupObject({inner});
    return RMF::file({inner});
}

} // namespace

TEST(RMFFile, ReadsFaceNamesFromSolidsEntitiesAndGroupsAndTheWorldKeys) {
    const Bytes data = RMF::file(
        {
            RMF::solidObject({RMF::face("CRATE01"), RMF::face(""), RMF::face("crate01", 0)}),
            RMF::entityObject({RMF::solidObject({RMF::face("{GRATE")}), RMF::solidObject({})}),
            RMF::groupObject(
                {RMF::groupObject({RMF::solidObject({RMF::face("FLOOR\u00C9"), RMF::face("floor\u00E9")})})}),
        },
        {{"classname", "worldspawn"}, {"wad", "\\half-life\\valve\\halflife.wad"}, {"MaxRange", "4096"}});
    // Texture names keep the spelling of their first face and drop empty names and later ones that
    // differ only by case, É against é included. World keys are lower-cased, so MaxRange becomes
    // maxrange.
    const MapFile expected{{"CRATE01", "{GRATE", "FLOOR\u00C9"}, {}, {"classname", "wad", "maxrange"}};
    expectSameMap(RMFFile::read(data), expected);
    // Visgroups are skipped by their record size.
    expectSameMap(RMFFile::read(RMF::file({}, {{"classname", "worldspawn"}}, 2)),
                  MapFile{{}, {}, {"classname"}});
}

TEST(RMFFile, MatchesLooksForTheMagicAtOffsetFour) {
    const Bytes file = RMF::file({});
    EXPECT_TRUE(RMFFile::matches(file));
    // Bytes 4 to 6 alone decide: seven bytes suffice, six do not.
    EXPECT_TRUE(RMFFile::matches(Bytes(file.begin(), file.begin() + 7)));
    EXPECT_FALSE(RMFFile::matches(Bytes(file.begin(), file.begin() + 6)));
    EXPECT_FALSE(RMFFile::matches(Bytes{0, 0, 0, 0, 'R', 'M', 'G'}));
    EXPECT_FALSE(RMFFile::matches(Bytes{}));
}

TEST(RMFFile, GroupsNestUpTo63Deep) {
    EXPECT_EQ(RMFFile::read(nestedGroups(63)).textureNames, std::vector<std::string>{"DEEP"});
    EXPECT_TRUE(sameError(thrown([] { RMFFile::read(nestedGroups(64)); }), WADError::unknownFormat()));
}

TEST(RMFFile, DamagedOrUnsupportedFilesFailWithTheRightError) {
    const Bytes header = RMF::header();
    // A file with the default header and the world class name, its remaining bytes given by each
    // case.
    const auto withWorld = [&](const Bytes& world) {
        return RMF::join({header, RMF::text("CMapWorld"), world});
    };
    const Bytes magicOnly(header.begin(), header.begin() + 7);
    const Bytes oneFace = RMF::file({RMF::solidObject({RMF::face("A")})});
    // The face count sits 11 bytes into the solid, after the world's 7-byte header and 4-byte count.
    const std::size_t faceCountAt =
        header.size() + RMF::text("CMapWorld").size() + 11 + RMF::text("CMapSolid").size() + 11;
    Bytes twoFacesClaimed = oneFace;
    // Only the low byte changes, so the solid claims two faces while the bytes hold one.
    twoFacesClaimed[faceCountAt] = 2;
    Bytes hugeFaceCount = oneFace;
    // Bytes FF FF FF 7F, read little-endian, make 0x7FFFFFFF, the count the error reports.
    for (std::size_t i = 0; i < 4; ++i)
        hugeFaceCount[faceCountAt + i] = i == 3 ? 0x7F : 0xFF;
    // Cut 10 bytes into the face's plane points: the counts still fit, the run after the 4 vertices does not.
    const std::int64_t verticesAt = static_cast<std::int64_t>(faceCountAt) + 4 + 256 + 64 + 4;
    // Four vertices take 48 bytes; keeping 10 more leaves 58 of the 84-byte run the reader asks
    // for at verticesAt.
    const Bytes cutInFace(oneFace.begin(), oneFace.begin() + verticesAt + 48 + 10);
    const Bytes cutInWorldTail =
        RMF::join({withWorld(RMF::container({})), RMF::text("worldspawn"), Bytes(3, 0)});
    // The 8-byte skip starts where the three kept zeros begin.
    const std::int64_t tailSkipAt = static_cast<std::int64_t>(cutInWorldTail.size()) - 3;
    const float notANumber = std::bit_cast<float>(std::uint32_t{0x7FC00000});

    struct Case {
        std::string what;
        Bytes data;
        WADError expected;
    };
    // Some cases traced: "nothing after the magic" wants the 4-byte visgroup count at offset 7 and
    // finds 0 bytes. Two visgroups need 280 bytes where only 279 follow, so the count is refused.
    // A string length byte of 20 at the end of the header leaves only 5 bytes from the next
    // offset.
    const Case cases[] = {
        {"six bytes", Bytes(6, 0), WADError::unknownFormat()},
        {"nothing after the magic", magicOnly, WADError::truncated(7, 4, 0)},
        {"version 2.0", RMF::header(2.0f), WADError::unsupportedFormat("Hammer map (RMF 2.0)")},
        {"version 1.8", RMF::header(1.8f), WADError::unsupportedFormat("Hammer map (RMF 1.8)")},
        {"version NaN", RMF::header(notANumber), WADError::unsupportedFormat("Hammer map (RMF nan)")},
        {"negative visgroup count", RMF::join({magicOnly, Bytes{0xFF, 0xFF, 0xFF, 0xFF}}),
         WADError::invalidLumpCount(-1)},
        {"visgroup count beyond the bytes", RMF::join({magicOnly, Bytes{2, 0, 0, 0}, Bytes(279, 0)}),
         WADError::invalidLumpCount(2)},
        {"first class not the world", RMF::join({header, RMF::groupObject({})}), WADError::unknownFormat()},
        {"unknown object class", withWorld(RMF::container({RMF::text("CMapPath")})),
         WADError::unknownFormat()},
        {"entity holding a group",
         withWorld(RMF::container(
             {RMF::join({RMF::text("CMapEntity"), Bytes(7, 0), Bytes{1, 0, 0, 0}, RMF::groupObject({})})})),
         WADError::unknownFormat()},
        {"more faces than the bytes hold", twoFacesClaimed, WADError::invalidLumpCount(2)},
        {"huge face count", hugeFaceCount, WADError::invalidLumpCount(0x7FFFFFFF)},
        {"cut inside a face", cutInFace, WADError::truncated(verticesAt, 48 + 36, 58)},
        {"cut inside the world entity's header", cutInWorldTail, WADError::truncated(tailSkipAt, 8, 3)},
        {"string length past the end", RMF::join({header, Bytes{20}, Bytes(5, 'C')}),
         WADError::truncated(static_cast<std::int64_t>(header.size()) + 1, 20, 5)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(sameError(thrown([&] { RMFFile::read(c.data); }), c.expected)) << c.what;
}

TEST(RMFFile, TheRefusedVersionIsWrittenTheSameUnderAnyLocale) {
    // A Qt program switches the C library to the user's locale, where a decimal point may be a comma.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/install-deps compiles it)";
    char formatted[16];
    std::snprintf(formatted, sizeof formatted, "%.1f", 1.8);
    EXPECT_STREQ(formatted, "1,8"); // the locale is in force
    const auto error = maptest::thrown([] { RMFFile::read(RMF::header(1.8f)); });
    // The locale is restored before the comparison, so later tests run under the previous locale
    // whatever the result.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_TRUE(maptest::sameError(error, WADError::unsupportedFormat("Hammer map (RMF 1.8)")));
}

TEST(RMFFile, EveryCutOfAFileFailsCleanly) {
    const Bytes data = RMF::file({RMF::solidObject({RMF::face("A")}),
                                  RMF::entityObject({RMF::solidObject({RMF::face("B", 3)})}),
                                  RMF::groupObject({RMF::solidObject({RMF::face("C")})})});
    // The whole file must read before its cuts are tried, or the cuts failing would prove nothing.
    ASSERT_NO_THROW(RMFFile::read(data));
    // Past the world's key-value pairs nothing is read, so only shorter cuts must fail.
    const std::size_t needed = data.size() - RMF::text("DOCINFO (not read)").size();
    // Every prefix shorter than the file without its unread tail, the empty one included, must
    // throw one of the three kinds.
    for (std::size_t n = 0; n < needed; ++n) {
        const Bytes cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        const WADError e = thrown([&] { RMFFile::read(cut); });
        EXPECT_TRUE(e.kind() == WADError::Kind::truncated || e.kind() == WADError::Kind::invalidLumpCount ||
                    e.kind() == WADError::Kind::unknownFormat)
            << n << ": " << e.what();
    }
}

TEST(RMFFile, RealHammerFilesReadOrAreRefusedByVersion) {
    const std::filesystem::path folder = std::filesystem::path(TEXELFORGE_SHARED_DATA) / "rmf";
    // Without the shared folder the test is skipped, not failed.
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no shared RMF files at " << folder;

    const auto refused = [](const char* version) { return WADError::unsupportedFormat(version); };
    const std::map<std::string, std::variant<MapFile, WADError>> expected{
        {"sledge_08.rmf", refused("Hammer map (RMF 0.8)")},
        {"sledge_09.rmf", refused("Hammer map (RMF 0.9)")},
        {"sledge_14.rmf", refused("Hammer map (RMF 1.4)")},
        {"sledge_16.rmf", refused("Hammer map (RMF 1.6)")},
        {"sledge_18.rmf", refused("Hammer map (RMF 1.8)")},
        {"sledge_test-cube-1.6.rmf", refused("Hammer map (RMF 1.6)")},
        {"sledge_22.rmf", MapFile{{}, {}, {"classname"}}}, // its faces carry no texture names
        {"sledge_test-cube-2.2.rmf", MapFile{{"+0MEDKIT"}, {}, {"classname"}}},
    };
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++files;
        // Every file in the folder, listed or not, must carry the magic.
        EXPECT_TRUE(RMFFile::matches(data));
        // A file this table does not know must still read or fail with a WADError.
        const auto it = expected.find(name);
        try {
            const MapFile map = RMFFile::read(data);
            // Unlisted files only need to read or throw a WADError; no particular result is
            // required.
            if (it == expected.end()) continue;
            if (const auto* want = std::get_if<MapFile>(&it->second))
                expectSameMap(map, *want);
            else
                ADD_FAILURE() << "was read";
        } catch (const WADError& e) {
            if (it == expected.end()) continue;
            if (const auto* want = std::get_if<WADError>(&it->second))
                EXPECT_TRUE(sameError(e, *want));
            else
                ADD_FAILURE() << e.what();
        }
    }
    // At least one file must have been found, so an empty folder fails.
    EXPECT_GT(files, 0u);
}
