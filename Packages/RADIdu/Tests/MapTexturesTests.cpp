/*
 * Tests the MapTextures readers on BSP files assembled by bspFile. detect classifies the first
 * four bytes, while read, names and gameClues each check the header and then the lumps they need.
 * read decodes embedded textures into Lumps and sorts every directory slot into decoded,
 * referenced, unreadable or empty. names sorts the same slots without decoding pixels and adds the
 * entities' WAD list. gameClues counts faces and returns the models lump and the world keys. The
 * three readers throw the same errors for bad headers, and damaged entities cost only the WAD list
 * and keys.
 */
#include "BSPBuilder.h"
#include "MapTestSupport.h"
#include "SharedData.h"
#include "WADFixtures.h"

#include "RADIdu/Formats/BSP/MapTextures.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace radidu::MapTextures {
// Readable failures.
inline void PrintTo(const Detection& detection, std::ostream* out) {
    // gtest calls these overloads when an EXPECT_EQ on a Detection or Format fails. A supported
    // detection prints its format's raw value; any other prints the unsupported name.
    if (const auto* s = std::get_if<Detection::Supported>(&detection.value))
        *out << "supported(" << rawValue(s->format) << ")";
    else
        *out << "unsupported(" << std::get<Detection::Unsupported>(detection.value).name << ")";
}
inline void PrintTo(Format format, std::ostream* out) {
    *out << rawValue(format);
}
} // namespace radidu::MapTextures

using namespace radidu;
using namespace radidu::MapTextures;
using maptest::sameError;
using maptest::thrown;
using radidu::testing::mipLump;
using radidu::testing::nameField;
using radidu::testing::putU32;
using radidu::testing::wad3Lump;
using namespace radidu::testing::BSP;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes starting at at as a little-endian unsigned value and reinterprets it as signed,
// so FF FF FF FF gives -1. The caller must leave four bytes from at, because nothing is checked.
std::int32_t int32At(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<std::int32_t>(value);
}

Bytes textBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::string> namesOf(const std::vector<Lump>& lumps) {
    std::vector<std::string> out;
    for (const auto& lump : lumps)
        out.push_back(lump.name());
    return out;
}

// The supported formats, looped over so that both the Quake and the Half-Life decoders run.
const std::vector<Format> allFormats{Format::bsp29, Format::bsp2, Format::bsp2Precursor, Format::bsp30};

} // namespace

// Only the first four bytes count, and they must match exactly. Bytes after a version are ignored,
// the lower-case "bsp2" is not recognised, and fewer than four bytes give no detection rather than
// an error. Other engines' magics are recognised but unsupported, with a name for the message.
TEST(MapTextures, DetectsByTheFirstFourBytes) {
    const struct {
        std::string bytes;
        std::optional<Detection> expected;
    } cases[] = {
        {std::string("\x1D\0\0\0rest", 8), Detection::supported(Format::bsp29)},
        {"BSP2", Detection::supported(Format::bsp2)},
        {"2PSB", Detection::supported(Format::bsp2Precursor)},
        {std::string("\x1E\0\0\0", 4), Detection::supported(Format::bsp30)},
        {"IBSP", Detection::unsupported("Quake 2 or Quake 3 map")},
        {"QBSP", Detection::unsupported("Quake 2 map")},
        {"VBSP", Detection::unsupported("Source engine map")},
        {std::string("\x1D\0\0", 3), std::nullopt}, // too short to be a map
        {"", std::nullopt},
        {"WAD3", std::nullopt},
        {std::string("\x26\0\0\0", 4), std::nullopt}, // IBSP's version, without its magic
        {"bsp2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect(textBytes(c.bytes)), c.expected) << c.bytes;
}

// Each entry point throws the same error. A recognised foreign magic becomes unsupportedFormat
// with detect's name, and any unrecognised start, including a WAD file's, becomes unknownFormat.
TEST(MapTextures, RefusesOtherEnginesByNameAndUnknownBytesEveryWay) {
    const struct {
        std::string bytes;
        WADError expected;
    } cases[] = {
        {"IBSP" + std::string(200, '\0'), WADError::unsupportedFormat("Quake 2 or Quake 3 map")},
        {"QBSP" + std::string(200, '\0'), WADError::unsupportedFormat("Quake 2 map")},
        {"VBSP" + std::string(200, '\0'), WADError::unsupportedFormat("Source engine map")},
        {std::string("\x1D\0\0", 3), WADError::unknownFormat()},
        {"WAD2" + std::string(200, '\0'), WADError::unknownFormat()},
    };
    for (const auto& c : cases) {
        const Bytes data = textBytes(c.bytes);
        EXPECT_TRUE(sameError(thrown([&] { read(data); }), c.expected));
        EXPECT_TRUE(sameError(thrown([&] { names(data); }), c.expected));
        EXPECT_TRUE(sameError(thrown([&] { gameClues(data); }), c.expected));
    }
}

// After the four-byte version, the header needs 120 more bytes. The error starts at offset 4 and
// reports what is available there: a 100-byte file has 96 and a 4-byte file has 0.
TEST(MapTextures, AShortHeaderIsTruncated) {
    for (const auto& [size, available] : {std::pair{100, 96}, {123, 119}, {4, 0}}) {
        Bytes data(static_cast<std::size_t>(size), 0);
        data[0] = 0x1D;
        const auto expected = WADError::truncated(4, 120, available);
        EXPECT_TRUE(sameError(thrown([&] { read(data); }), expected)) << size;
        EXPECT_TRUE(sameError(thrown([&] { names(data); }), expected)) << size;
        EXPECT_TRUE(sameError(thrown([&] { gameClues(data); }), expected)) << size;
    }
}

TEST(MapTextures, ATextureLumpOutsideTheFileIsRefused) {
    Bytes base = bspFile(Format::bsp29, {{texturesLump, textureLump({}, {})}});
    const auto fileSize = static_cast<std::int64_t>(base.size());
    // A lump passes only when neither its offset nor its length is negative and it ends within the
    // file. Offset fileSize - 3 with length 4 ends one byte past the end, while a zero length
    // exactly at the end passes. Each error names the textures lump, the offset and length as
    // written, and the file size.
    const struct {
        std::int32_t offset, length;
        bool fine;
    } cases[] = {
        {-1, 4, false},
        {124, -4, false},
        {std::numeric_limits<std::int32_t>::min(), 4, false},
        {124, std::numeric_limits<std::int32_t>::max(), false},
        {static_cast<std::int32_t>(fileSize) + 1, 0, false},
        {static_cast<std::int32_t>(fileSize) - 3, 4, false}, // one byte past the end
        {static_cast<std::int32_t>(fileSize), 0, true},      // empty, right at the end
        {124, 4, true},
    };
    for (const auto& c : cases) {
        Bytes data = base;
        // Directory entry i holds its offset at 4 + 8i and its length four bytes later. Each case
        // changes only the textures entry in a copy of a valid file.
        setInt32(data, 4 + 8 * texturesLump, c.offset);
        setInt32(data, 8 + 8 * texturesLump, c.length);
        if (c.fine) {
            EXPECT_NO_THROW(read(data)) << c.offset << " " << c.length;
            EXPECT_NO_THROW(names(data)) << c.offset << " " << c.length;
            continue;
        }
        const auto expected = WADError::lumpOutOfBounds(texturesLump, c.offset, c.length, fileSize);
        EXPECT_TRUE(sameError(thrown([&] { read(data); }), expected)) << c.offset << " " << c.length;
        EXPECT_TRUE(sameError(thrown([&] { names(data); }), expected)) << c.offset << " " << c.length;
    }
}

TEST(MapTextures, TheTextureCountMustFitTheLump) {
    const auto withLump = [](Bytes lump) {
        return bspFile(Format::bsp29, {{texturesLump, std::move(lump)}});
    };
    // The count is followed by slotBytes of 0xFF, so every whole 4-byte slot reads as -1, an empty
    // entry.
    const auto counted = [](std::int32_t count, std::size_t slotBytes) {
        Bytes lump(4 + slotBytes, 0xFF); // every slot empty
        setInt32(lump, 0, count);
        return lump;
    };
    // An empty lump means no textures. One to three bytes cannot hold the count and are truncated
    // at 0 with 4 needed. A count that is negative or larger than the number of whole slots that
    // follow is invalidLumpCount. With 11 slot bytes two slots fit, so count 2 passes with two
    // empty entries and count 3 fails.
    const struct {
        Bytes lump;
        std::optional<WADError> expected;
        std::int64_t emptyEntries;
    } cases[] = {
        {{}, std::nullopt, 0},
        {{1, 0, 0}, WADError::truncated(0, 4, 3), 0},
        {{0}, WADError::truncated(0, 4, 1), 0},
        {counted(0, 0), std::nullopt, 0},
        {counted(-1, 8), WADError::invalidLumpCount(-1), 0},
        {counted(3, 8), WADError::invalidLumpCount(3), 0},
        {counted(std::numeric_limits<std::int32_t>::max(), 8),
         WADError::invalidLumpCount(std::numeric_limits<std::int32_t>::max()), 0},
        {counted(2, 11), std::nullopt, 2}, // (15 - 4) / 4 rounds down to 2
        {counted(3, 11), WADError::invalidLumpCount(3), 0},
    };
    for (const auto& c : cases) {
        const Bytes data = withLump(c.lump);
        if (c.expected) {
            EXPECT_TRUE(sameError(thrown([&] { read(data); }), *c.expected)) << c.lump.size();
            EXPECT_TRUE(sameError(thrown([&] { names(data); }), *c.expected)) << c.lump.size();
        } else {
            const auto contents = read(data);
            EXPECT_TRUE(contents.textures.empty());
            EXPECT_TRUE(contents.referencedNames.empty());
            EXPECT_TRUE(contents.unreadableNames.empty());
            EXPECT_EQ(contents.emptyEntries, c.emptyEntries);
            EXPECT_EQ(names(data).emptyEntries, c.emptyEntries);
        }
    }
}

TEST(MapTextures, SortsTheSlotsOfTheDirectory) {
    // Slot 2 is a valid texture; the lump's size decides which offsets can hold a 40-byte header.
    const std::vector<Bytes> textures{mipLump("brick", 16, 16), referencedTexture("sky1"),
                                      mipLump("bad", 0, 16), referencedTexture("last")};
    // probe has the same ten slots, so its size equals the real lump's. lastStart, 40 bytes before
    // its end, is the last offset where a whole header fits; the ASSERT below checks that the
    // sizes agree.
    const Bytes probe = textureLump(std::vector<Slot>(10), textures);
    const auto lastStart = static_cast<std::int32_t>(probe.size() - 40);
    const Bytes lump = textureLump(
        {
            raw(-1),            // #0 empty
            raw(-2),            // #1 unreadable
            to(0),              // #2 brick
            to(1),              // #3 sky1, referenced
            to(0),              // #4 the same texture again: skipped
            raw(-2),            // #5 a bad offset again is reported again
            raw(lastStart + 1), // #6 too close to the end for a header
            to(2),              // #7 a header without a valid layout
            raw(lastStart),     // #8 just room for a header: "last", referenced
            raw(-1),            // #9 empty
        },
        textures);
    ASSERT_EQ(lump.size(), probe.size());
    const Bytes data = bspFile(Format::bsp29, {{texturesLump, lump}});

    // read keeps each list in slot order. Slots with no readable header are named by their index,
    // as "#1", while a header that fails the layout checks is named by its own name.
    const auto contents = read(data);
    EXPECT_EQ(contents.format, Format::bsp29);
    EXPECT_EQ(namesOf(contents.textures), std::vector<std::string>{"brick"});
    EXPECT_EQ(contents.referencedNames, (std::vector<std::string>{"sky1", "last"}));
    EXPECT_EQ(contents.unreadableNames, (std::vector<std::string>{"#1", "#5", "#6", "bad"}));
    EXPECT_EQ(contents.emptyEntries, 2);

    // names sorts the slots the same way, and all() lists embedded names before referenced ones.
    const auto listed = names(data);
    EXPECT_EQ(listed, (Names{Format::bsp29, {"brick"}, {"sky1", "last"}, 2, {"#1", "#5", "#6", "bad"}, {}}));
    EXPECT_EQ(listed.all(), (std::vector<std::string>{"brick", "sky1", "last"}));
}

// Half-Life maps hold textures in the WAD3 layout with a palette, decoded by
// WAD3Format::decodeOwned; the other formats use MipTextureCodec. Lumps made from a map have no
// directory entry, stored type or metadata, each has its own id, and no file source is kept.
TEST(MapTextures, EmbeddedTexturesAreCopiedOutWithTheirOwnDecoder) {
    for (const Format format : allFormats) {
        const bool halfLife = format == Format::bsp30;
        const Bytes first = halfLife ? wad3Lump("+0lava", 32, 16, 3) : mipLump("+0lava", 32, 16, 3);
        const Bytes second = halfLife ? wad3Lump("{fence", 8, 8, 9) : mipLump("{fence", 8, 8, 9);
        const Bytes data = bspFile(format, {{texturesLump, textureLump({to(0), to(1)}, {first, second})}});

        const auto contents = read(data);
        ASSERT_EQ(namesOf(contents.textures), (std::vector<std::string>{"+0lava", "{fence"}))
            << rawValue(format);
        const auto& lump = contents.textures[0];
        EXPECT_FALSE(lump.originalEntry());
        EXPECT_FALSE(lump.storedTextureType());
        EXPECT_FALSE(lump.metadata());
        EXPECT_NE(lump.id(), contents.textures[1].id());
        const auto expected = halfLife ? WAD3Format::decodeOwned(first) : MipTextureCodec::decode(first);
        ASSERT_TRUE(expected);
        EXPECT_EQ(*lump.mipTexture(), *expected) << rawValue(format);
        EXPECT_EQ(lump.mipTexture()->palette.has_value(), halfLife);
        EXPECT_TRUE(lump.fileSources().empty()) << "pixels must not point into the map's bytes";
    }
}

// bsp30 textures that only name themselves are listed as referenced and produce no lump.
TEST(MapTextures, HalfLifeMapsLeaveTexturesWithoutPixelsOrPaletteUnread) {
    const Bytes allReferenced = bspFile(
        Format::bsp30,
        {{texturesLump, textureLump({to(0), to(1)}, {referencedTexture("c1a0"), referencedTexture("sky")})}});
    const auto contents = read(allReferenced);
    EXPECT_TRUE(contents.textures.empty());
    EXPECT_EQ(contents.referencedNames, (std::vector<std::string>{"c1a0", "sky"}));
    EXPECT_EQ(names(allReferenced).referenced, (std::vector<std::string>{"c1a0", "sky"}));

    // A palette count other than 256 spoils only its own texture; listing names decodes nothing.
    const Bytes badPalette =
        bspFile(Format::bsp30, {{texturesLump, textureLump({to(0), to(1)}, {wad3Lump("odd", 16, 16, 1, 255),
                                                                            wad3Lump("fine", 16, 16, 2)})}});
    // read puts the failing texture in unreadableNames and still decodes the next one.
    const auto mixed = read(badPalette);
    EXPECT_EQ(namesOf(mixed.textures), std::vector<std::string>{"fine"});
    EXPECT_EQ(mixed.unreadableNames, std::vector<std::string>{"odd"});
    EXPECT_EQ(names(badPalette).embedded, (std::vector<std::string>{"odd", "fine"}));
}

TEST(MapTextures, TexturesClaimingFarMorePixelsThanTheLumpAreSuspicious) {
    // Two headers whose levels all share one block of 16 x 16 pixels.
    const auto header = [](const std::string& name, std::uint32_t pixelsAt) {
        Bytes out = referencedTexture(name);
        for (std::size_t i = 0; i < 4; ++i)
            setInt32(out, 24 + 4 * i, static_cast<std::int32_t>(pixelsAt));
        return out;
    };
    const Bytes lump = textureLump({to(0), to(1)}, {header("one", 80), header("two", 40), Bytes(256, 7)});
    const auto lumpSize = static_cast<std::int64_t>(lump.size());
    // A 16 x 16 texture with four levels claims 256 + 64 + 16 + 4 = 340 pixel bytes. Two textures
    // claim 680, within twice the lump's size, so a Quake map reads both.
    const std::int64_t perTexture = 256 + 64 + 16 + 4;
    ASSERT_LE(2 * perTexture, 2 * lumpSize);

    const auto quake = read(bspFile(Format::bsp29, {{texturesLump, lump}}));
    EXPECT_EQ(namesOf(quake.textures), (std::vector<std::string>{"one", "two"}));

    // Half-Life textures also count their palette.
    const Bytes halfLife = bspFile(Format::bsp30, {{texturesLump, lump}});
    // Adding the 768-byte palette gives 1108 bytes for one texture, already more than twice the
    // lump's size. read fails with that claim and the lump size, while names still lists both
    // textures.
    ASSERT_GT(perTexture + 768, 2 * lumpSize);
    EXPECT_TRUE(sameError(thrown([&] { read(halfLife); }),
                          WADError::suspiciousDirectory(perTexture + 768, lumpSize)));
    EXPECT_EQ(names(halfLife).embedded, (std::vector<std::string>{"one", "two"}));
}

// 280 bytes of faces are 10 records in the two BSP2 formats and 14 in bsp29 and bsp30, so records
// are 28 and 20 bytes. The models lump comes back byte for byte, and with no entities there are no
// world keys. A 39-byte faces lump counts 1, so a partial record is dropped.
TEST(MapTextures, CountsFacesByTheRecordSizeOfEachFormat) {
    const Bytes models(64, 0xAB);
    for (const auto& [format, faces] : {std::pair{Format::bsp2, 10},
                                        {Format::bsp2Precursor, 10},
                                        {Format::bsp29, 14},
                                        {Format::bsp30, 14}}) {
        const auto clues = gameClues(bspFile(format, {{facesLump, Bytes(280)}, {modelsLump, models}}));
        EXPECT_EQ(clues, (GameClues{format, models, faces, {}})) << rawValue(format);
    }
    EXPECT_EQ(gameClues(bspFile(Format::bsp29, {{facesLump, Bytes(39)}})).faceCount, 1);
}

// A two-byte textures lump would fail read, yet gameClues counts its 40 bytes of faces as 2
// records. A faces or models length of 100000 fails with lumpOutOfBounds, naming that lump and its
// unchanged offset.
TEST(MapTextures, GameCluesNeedTheFacesAndModelsLumpsButNotTheTextures) {
    const Bytes base = bspFile(
        Format::bsp29, {{texturesLump, Bytes{1, 2}}, {facesLump, Bytes(40)}, {modelsLump, Bytes(8, 1)}});
    const auto fileSize = static_cast<std::int64_t>(base.size());
    EXPECT_EQ(gameClues(base).faceCount, 2);

    for (const int lump : {facesLump, modelsLump}) {
        Bytes data = base;
        setInt32(data, 8 + 8 * static_cast<std::size_t>(lump), 100000);
        const std::int64_t offset = int32At(data, 4 + 8 * static_cast<std::size_t>(lump));
        EXPECT_TRUE(sameError(thrown([&] { gameClues(data); }),
                              WADError::lumpOutOfBounds(lump, offset, 100000, fileSize)));
    }
}

// The world's WAD list is split at ";" and each path kept as written, not resolved or filtered.
// Keys are lower-cased, and only the worldspawn entity's keys are kept, so the light's origin does
// not appear.
TEST(MapTextures, ReadsWadListAndWorldKeysFromTheEntities) {
    const std::string entities =
        "{\n\"classname\" \"worldspawn\"\n\"WAD\" "
        "\"\\half-life\\valve\\halflife.wad;../../etc/passwd\"\n"
        "\"Message\" \"hi\"\n}\n{\n\"classname\" \"light\"\n\"origin\" \"0 0 0\"\n}\n";
    Bytes entityBytes = textBytes(entities);
    entityBytes.push_back(0); // compilers end the text with a byte 0
    const Bytes data =
        bspFile(Format::bsp30, {{entitiesLump, entityBytes},
                                {texturesLump, textureLump({to(0)}, {referencedTexture("crate")})}});

    const auto listed = names(data);
    EXPECT_EQ(listed.wadPaths,
              (std::vector<std::string>{"\\half-life\\valve\\halflife.wad", "../../etc/passwd"}));
    EXPECT_EQ(listed.referenced, std::vector<std::string>{"crate"});
    EXPECT_EQ(gameClues(data).worldspawnKeys, (std::set<std::string>{"classname", "wad", "message"}));
}

// Whether the entities text is unbalanced or the lump's offset is -5, names and gameClues still
// succeed with an empty WAD list and no world keys, and read does not throw.
TEST(MapTextures, DamagedEntitiesCostOnlyTheWadListAndWorldKeys) {
    const Bytes textures = textureLump({to(0)}, {referencedTexture("crate")});
    const Bytes unbalanced = textBytes("{\n\"classname\" \"worldspawn\"\n\"wad\" \"a.wad\"\n{\n");
    Bytes outside = bspFile(Format::bsp29, {{entitiesLump, textBytes("{ \"classname\" \"worldspawn\" }")},
                                            {texturesLump, textures}});
    setInt32(outside, 4 + 8 * entitiesLump, -5);
    for (const Bytes& data :
         {bspFile(Format::bsp29, {{entitiesLump, unbalanced}, {texturesLump, textures}}), outside}) {
        const auto listed = names(data);
        EXPECT_EQ(listed.referenced, std::vector<std::string>{"crate"});
        EXPECT_TRUE(listed.wadPaths.empty());
        const auto clues = gameClues(data);
        EXPECT_TRUE(clues.worldspawnKeys.empty());
        EXPECT_NO_THROW(read(data));
    }
}

// What each real map gives: its format, its texture names, how many embedded textures decode and how many
// faces it has. The Half-Life build of b_bh10 embeds Quake textures without palettes, which a Half-Life map
// cannot use: they are reported unreadable.
TEST(MapTextures, RealMaps) {
    SKIP_WITHOUT_SHARED_DATA("bsp");
    struct Expected {
        Format format;
        std::size_t names, decoded;
        std::int64_t faces;
    };
    // Per file: format, total names, decoded textures and face count.
    const std::map<std::string, Expected> table{
        {"compiled_ericw_hl_basic_bsp30_notex.bsp", {Format::bsp30, 1, 0, 24}},
        {"compiled_ericw_hl_currents_bsp30.bsp", {Format::bsp30, 8, 8, 301}},
        {"compiled_librequake_b_bh10_2psb.bsp", {Format::bsp2Precursor, 7, 7, 65}},
        {"compiled_librequake_b_bh10_bsp2.bsp", {Format::bsp2, 7, 7, 65}},
        {"compiled_librequake_b_bh10_h2.bsp", {Format::bsp29, 7, 7, 65}},
        {"compiled_librequake_b_bh10_hl.bsp", {Format::bsp30, 7, 0, 65}},
        {"compiled_librequake_b_bh10_q1.bsp", {Format::bsp29, 7, 7, 65}},
        {"compiled_librequake_start_bsp29.bsp", {Format::bsp29, 57, 57, 1105}},
        {"ericw_q1_cube.bsp", {Format::bsp29, 2, 2, 6}},
        {"ericw_q1_detail_fence2.bsp", {Format::bsp29, 3, 3, 26}},
        {"librequake2020_b_bh10.bsp", {Format::bsp29, 6, 6, 76}},
        {"librequake2020_start.bsp", {Format::bsp29, 22, 22, 206}},
        {"sledge_aaa.bsp", {Format::bsp30, 0, 0, 0}},
        {"trenchbroom_cube.bsp", {Format::bsp29, 0, 0, 6}},
        {"trenchbroom_hl.bsp", {Format::bsp30, 3, 2, 6}},
    };
    std::size_t seen = 0;
    // Each .bsp in the shared folder must be in the table, so an added map fails until its
    // expectations are written.
    for (const auto& path : radidu::testing::sharedFiles("bsp")) {
        if (path.extension() != ".bsp") continue;
        const std::string file = path.filename().string();
        SCOPED_TRACE(file);
        const auto expected = table.find(file);
        if (expected == table.end()) {
            ADD_FAILURE() << "a map missing from the table";
            continue;
        }
        ++seen;
        std::ifstream in(path, std::ios::binary);
        const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

        // detect, names, read and gameClues must agree on each file. names' referenced list and
        // empty-entry count must match read's.
        EXPECT_EQ(detect(data), Detection::supported(expected->second.format));
        const auto listed = names(data);
        EXPECT_EQ(listed.format, expected->second.format);
        EXPECT_EQ(listed.all().size(), expected->second.names);
        EXPECT_TRUE(listed.unreadableNames.empty());

        const auto contents = read(data);
        EXPECT_EQ(contents.textures.size(), expected->second.decoded);
        EXPECT_EQ(contents.referencedNames, listed.referenced);
        EXPECT_EQ(contents.emptyEntries, listed.emptyEntries);
        // Every embedded texture either decodes or is named as unreadable.
        EXPECT_EQ(contents.textures.size() + contents.unreadableNames.size(), listed.embedded.size());
        // The decoded names must match the embedded list in order only when nothing failed to
        // decode.
        if (contents.unreadableNames.empty()) {
            EXPECT_EQ(namesOf(contents.textures), listed.embedded);
        }
        // Every decoded texture has four levels and carries a palette exactly when the map is
        // bsp30.
        for (const auto& lump : contents.textures) {
            ASSERT_TRUE(lump.mipTexture());
            EXPECT_EQ(lump.mipTexture()->mips.size(), 4u);
            EXPECT_EQ(lump.mipTexture()->palette.has_value(), contents.format == Format::bsp30)
                << lump.name();
        }

        const auto clues = gameClues(data);
        EXPECT_EQ(clues.faceCount, expected->second.faces);
        EXPECT_TRUE(clues.worldspawnKeys.contains("classname"));
    }
    // seen counts only files found in the table, so the test is skipped when the folder holds no
    // compiled maps.
    if (seen == 0) GTEST_SKIP() << "no compiled maps in " << radidu::testing::sharedData("bsp");
}
