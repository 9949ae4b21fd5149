/*
 * Tests how WAD2Format and WAD3Format sort lumps into textures or opaque payloads, using one-entry
 * files built by readOne, bytes decoded from outside a file, and owned decoding. The WAD2 cases
 * cover the conchars size rule, compressed lumps, and type bytes tolerated through ReadOptions,
 * which stay as storedTextureType until repairStoredTextureType clears them. The WAD3 cases check
 * the palette block after the mip levels, the grey ramp used when a palette is missing or has an
 * unexpected count, and that describeOpaque has no palette kind there. The last test checks that
 * readDirectory lists the same lumps a full read decodes.
 */
#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Formats/WAD2/WAD2Format.h"
#include "RADIdu/Formats/WAD3/WAD3Format.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"
#include "RADIdu/Formats/WADError.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

using namespace radidu;
using namespace radidu::testing;

namespace {

const ReadOptions quakeOptions{{0x43}};


// Builds a one-lump file with the magic that matches the format and returns its only lump; at
// throws if the read yields none.
Lump readOne(const TextureContainerFormat& format, RawEntry raw, const ReadOptions& options = quakeOptions) {
    const char* magic = format.id() == "wad2" ? "WAD2" : "WAD3";
    return format.read(wadFile(magic, {std::move(raw)}), "quake", options).lumps.at(0);
}

// The type byte of the first directory entry of a written file.
std::uint8_t writtenType(const std::vector<std::uint8_t>& file) {
    // The directory offset sits at header byte 8, and the type byte is byte 12 of an entry.
    const ByteReader r(file);
    return r.uint8(r.int32(8) + 12);
}

// Appends extra zero bytes, used to bring a lump to an exact length.
std::vector<std::uint8_t> withTail(std::vector<std::uint8_t> bytes, std::size_t extra) {
    bytes.insert(bytes.end(), extra, 0);
    return bytes;
}

} // namespace

TEST(WAD2Format, ClassifiesLumps) {
    const WAD2Format format;
    struct Case {
        const char* what;
        RawEntry raw;
        ReadOptions options;
        bool texture;
        std::optional<std::uint8_t> storedType;
    };
    // A 64 by 64 mip lump is 40 + 4096 + 1024 + 256 + 64 = 5480 bytes, so the tail brings it to
    // exactly 16384.
    const auto conchars = withTail(mipLump("CONCHARS", 64, 64), 16384 - 5480);
    // A lump named CONCHARS of exactly 16384 bytes stays opaque, while 16385 bytes or the longer
    // name conchars2 gives a texture. A type listed in the options reads as a texture and is kept
    // as storedType, unless extra bytes such as a palette follow the levels.
    const Case cases[] = {
        {"a texture", rawEntry("WALL", mipLump("WALL", 16, 16), 0x44), quakeOptions, true, std::nullopt},
        {"conchars of 16384 bytes", rawEntry("CONCHARS", conchars, 0x44), quakeOptions, false, std::nullopt},
        {"conchars of 16385 bytes", rawEntry("conchars", withTail(conchars, 1), 0x44), quakeOptions, true, std::nullopt},
        {"a longer name beginning with conchars", rawEntry("conchars2", conchars, 0x44), quakeOptions, true, std::nullopt},
        {"compressed", rawEntry("WALL", mipLump("WALL", 16, 16), 0x44, 1), quakeOptions, false, std::nullopt},
        {"tolerated 0x43", rawEntry("WALL", mipLump("WALL", 16, 16), 0x43), quakeOptions, true, 0x43},
        {"0x43 not tolerated", rawEntry("WALL", mipLump("WALL", 16, 16), 0x43), ReadOptions{}, false, std::nullopt},
        {"0x43 with a palette after its levels", rawEntry("WALL", wad3Lump("WALL", 16, 16), 0x43), quakeOptions, false, std::nullopt},
        {"0x41 not tolerated", rawEntry("WALL", mipLump("WALL", 16, 16), 0x41), quakeOptions, false, std::nullopt},
        {"0x41 tolerated", rawEntry("WALL", mipLump("WALL", 16, 16), 0x41), ReadOptions{{0x41}}, true, 0x41},
        {"0x44 that is no texture", rawEntry("JUNK", patternBytes(30), 0x44), quakeOptions, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const Lump lump = readOne(format, c.raw, c.options);
        EXPECT_EQ(lump.mipTexture() != nullptr, c.texture) << c.what;
        EXPECT_EQ(lump.storedTextureType(), c.storedType) << c.what;
        EXPECT_EQ(lump.facts().isTexture(), c.texture) << c.what;
        // An opaque lump keeps the type byte it had in the directory.
        if (!c.texture) {
            EXPECT_EQ(lump.payload().opaqueLump()->type, c.raw.type) << c.what;
        }
    }
}

TEST(WAD2Format, ToleratedTypeIsKeptUntilRepaired) {
    const WAD2Format format;
    // pad1 = 5 lets the end of the test check that repair keeps the rest of the stored entry.
    auto raw = rawEntry("WALL", mipLump("WALL", 16, 16), 0x43);
    raw.pad1 = 5;
    const auto file = wadFile("WAD2", {raw});
    auto container = format.read(file, "quake", quakeOptions);

    auto renamed = container;
    renamed.lumps[0].setName("WALL2");
    // A renamed lump is still written with its tolerated type, while encodeLump alone gives 0x44
    // and bytes freshly encoded under the new name.
    EXPECT_EQ(writtenType(format.write(renamed)), 0x43);
    EXPECT_EQ(format.encodeLump(renamed.lumps[0]).type, 0x44);
    EXPECT_EQ(format.encodeLump(renamed.lumps[0]).bytes, MipTextureCodec::encode(*renamed.lumps[0].mipTexture(), "WALL2"));

    // Untouched: handed on as an ordinary texture with its stored bytes.
    const auto encoded = format.encodeLump(container.lumps[0]);
    EXPECT_EQ(encoded.type, 0x44);
    EXPECT_EQ(encoded.bytes, raw.data);

    // After repair the stored type is gone but the original entry stays, so the write reuses that
    // entry with 0x44 as its type.
    format.repairStoredTextureType(container.lumps[0]);
    EXPECT_FALSE(container.lumps[0].storedTextureType());
    ASSERT_TRUE(container.lumps[0].originalEntry());
    const auto repaired = format.write(container);
    EXPECT_EQ(writtenType(repaired), 0x44);
    const ByteReader r(repaired);
    EXPECT_EQ(r.uint8(r.int32(8) + 14), 5); // the rest of the entry is kept
}

TEST(WAD2Format, DecodingOutsideBytes) {
    const WAD2Format format;
    // Bytes handed in from outside a file get no tolerance: 0x43 yields no texture here, although
    // quakeOptions tolerates it when reading files.
    const Lump tolerated = format.decodeLump("WALL", 0x43, mipLump("WALL", 16, 16));
    EXPECT_FALSE(tolerated.mipTexture());
    const Lump texture = format.decodeLump("WALL", 0x44, mipLump("WALL", 16, 16));
    ASSERT_TRUE(texture.mipTexture());
    EXPECT_FALSE(texture.originalEntry());
    EXPECT_FALSE(texture.storedTextureType());
    const auto encoded = format.encodeLump(texture);
    // Encoding the texture and decoding the result gives an equal payload.
    EXPECT_EQ(format.decodeLump("WALL", encoded.type, encoded.bytes).payload(), texture.payload());
}

TEST(WAD2Format, DescribesOpaqueLumps) {
    const WAD2Format format;
    // Builds a picture candidate: width and height in the first eight bytes, then zero fill up to
    // total.
    auto picture = [](std::uint32_t w, std::uint32_t h, std::size_t total) {
        std::vector<std::uint8_t> bytes;
        putU32(bytes, w);
        putU32(bytes, h);
        bytes.resize(total, 0);
        return FileSlice(bytes);
    };
    struct Case {
        const char* what;
        std::uint8_t type;
        FileSlice bytes;
        OpaqueLumpKind expected;
    };
    // A 32 by 32 picture needs 8 + 1024 = 1032 bytes. Any other length, a width of 0, a width that
    // reads as negative, or fewer than 8 bytes makes it raw. A palette must be exactly 768 bytes.
    const Case cases[] = {
        {"32x32 picture", 0x42, picture(32, 32, 1032), OpaqueLumpKind::picture(32, 32)},
        {"picture one byte short", 0x42, picture(32, 32, 1031), OpaqueLumpKind::raw(1031)},
        {"picture of width 0", 0x42, picture(0, 32, 1032), OpaqueLumpKind::raw(1032)},
        {"picture of negative width", 0x42, picture(0x80000000u, 1, 1032), OpaqueLumpKind::raw(1032)},
        {"picture shorter than its header", 0x42, FileSlice(patternBytes(5)), OpaqueLumpKind::raw(5)},
        {"palette", 0x40, FileSlice(patternBytes(768)), OpaqueLumpKind::palette()},
        {"palette of 769 bytes", 0x40, FileSlice(patternBytes(769)), OpaqueLumpKind::raw(769)},
        {"sound", 0x43, FileSlice(patternBytes(9)), OpaqueLumpKind::raw(9)},
    };
    for (const auto& c : cases) EXPECT_EQ(format.describeOpaque(c.type, c.bytes), c.expected) << c.what;
}

TEST(WAD3Format, A16By16TextureLayout) {
    // For 16 by 16, the levels end at 380 and the 2-byte colour count at 382. The 768 colour bytes
    // end at 1150, and two zero bytes bring the lump to 1152.
    const auto bytes = wad3Lump("T", 16, 16);
    ASSERT_EQ(bytes.size(), 1152u);
    const WAD3Format format;
    const Lump lump = readOne(format, rawEntry("T", bytes, 0x43));
    const auto* texture = lump.mipTexture();
    ASSERT_TRUE(texture);
    const auto* palette = texture->palette ? &*texture->palette : nullptr;
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->readData("T"), std::vector<std::uint8_t>(bytes.begin() + 382, bytes.begin() + 1150));
    EXPECT_EQ(format.encodedSize(lump), 1152);
    // Renaming changes only the 16-byte name at the start; the size and every later byte stay the
    // same.
    auto edited = lump;
    edited.setName("T2");
    EXPECT_EQ(format.encodedSize(edited), 1152);
    auto encoded = format.encodeLump(edited).bytes;
    EXPECT_EQ(encoded.size(), 1152u);
    EXPECT_TRUE(std::equal(encoded.begin() + 16, encoded.end(), bytes.begin() + 16));
}

TEST(WAD3Format, ClassifiesLumps) {
    const WAD3Format format;
    const auto full = wad3Lump("T", 16, 16);
    const auto noTrailingZeros = std::vector<std::uint8_t>(full.begin(), full.end() - 2);
    const auto missingColourByte = std::vector<std::uint8_t>(full.begin(), full.end() - 3);
    const auto count255 = wad3Lump("T", 16, 16, 1, 255);
    struct Case {
        const char* what;
        RawEntry raw;
        bool fromFile, fromOutside, owned;
    };
    // fromFile is a read from a file, fromOutside is decodeLump, and owned is decodeOwned.
    // Dropping the two trailing zeros passes everywhere, and one missing colour byte fails
    // everywhere. A count of 255 passes only in the file read, compression blocks only the file
    // read, and type 0x44 fails both type-aware paths but not decodeOwned.
    const Case cases[] = {
        {"a texture", rawEntry("T", full, 0x43), true, true, true},
        {"no trailing zeros", rawEntry("T", noTrailingZeros, 0x43), true, true, true},
        {"missing a colour byte", rawEntry("T", missingColourByte, 0x43), false, false, false},
        {"count 255", rawEntry("T", count255, 0x43), true, false, false},
        {"compressed", rawEntry("T", full, 0x43, 2), false, true, true},
        {"type 0x44", rawEntry("T", full, 0x44), false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readOne(format, c.raw).mipTexture() != nullptr, c.fromFile) << c.what;
        EXPECT_EQ(format.decodeLump("T", c.raw.type, c.raw.data).mipTexture() != nullptr, c.fromOutside) << c.what;
        EXPECT_EQ(WAD3Format::decodeOwned(c.raw.data).has_value(), c.owned) << c.what;
        // None of these WAD3 reads records a stored texture type.
        EXPECT_FALSE(readOne(format, c.raw).storedTextureType()) << c.what;
    }
}

TEST(WAD3Format, CountedPaletteWithAnotherCountShowsTheGreyRampButKeepsItsBytes) {
    // With a count of 255 instead of 256, the colours read as the grey ramp while the raw palette
    // bytes 382 to 1150 are kept.
    const auto bytes = wad3Lump("T", 16, 16, 3, 255);
    const Lump lump = readOne(WAD3Format(), rawEntry("T", bytes, 0x43));
    const auto& palette = *lump.mipTexture()->palette;
    EXPECT_EQ(palette.readColors("T"), Palette::greyRamp().readColors(""));
    EXPECT_EQ(palette.readData("T"), std::vector<std::uint8_t>(bytes.begin() + 382, bytes.begin() + 1150));
}

TEST(WAD3Format, TexturesWithoutAPaletteAreWrittenWithTheGreyRamp) {
    // An 8 by 8 mip lump carries no palette, so the WAD3 encoding has to supply one.
    const auto texture = *MipTextureCodec::decode(mipLump("T", 8, 8));
    const auto bytes = WAD3Format::encode(texture, "T");
    const ByteReader r(bytes);
    // The palette block starts after the 40-byte header and the 64 + 16 + 4 + 1 level bytes.
    const std::int64_t block = 40 + 64 + 16 + 4 + 1;
    EXPECT_EQ(r.uint16(block), 256);
    // The middle byte of each of the 256 colours equals its index.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(r.uint8(block + 2 + 3 * i + 1), i);
    // Two zero bytes follow the 768 colour bytes, and the lump ends there.
    EXPECT_EQ(r.uint16(block + 770), 0);
    EXPECT_EQ(static_cast<std::int64_t>(bytes.size()), block + 772);
}

TEST(WAD3Format, RepairChangesNothingAndDescriptionsHaveNoPaletteKind) {
    const WAD3Format format;
    // Type 0x44 is not read as a WAD3 texture, so this lump is opaque.
    Lump lump = readOne(format, rawEntry("T", wad3Lump("T", 16, 16), 0x44));
    const Lump before = lump;
    format.repairStoredTextureType(lump);
    EXPECT_EQ(lump, before);
    // In WAD3 a 768-byte 0x40 lump stays raw, while a 2 by 2 picture of 8 + 4 = 12 bytes is still
    // recognised.
    EXPECT_EQ(format.describeOpaque(0x40, FileSlice(patternBytes(768))), OpaqueLumpKind::raw(768));
    std::vector<std::uint8_t> picture;
    putU32(picture, 2);
    putU32(picture, 2);
    picture.resize(12);
    EXPECT_EQ(format.describeOpaque(0x42, FileSlice(picture)), OpaqueLumpKind::picture(2, 2));
}

TEST(WADFormats, DirectoriesListFactsAndDecodeTheSameLumps) {
    const auto file = wadFile("WAD3", {rawEntry("A", wad3Lump("A", 32, 16), 0x43), rawEntry("B", patternBytes(9), 0x42)});
    const WAD3Format format;
    // readDirectory lists each entry with its facts and byte count.
    const auto directory = format.readDirectory(file, "halflife", {});
    ASSERT_EQ(directory.entries.size(), 2u);
    EXPECT_EQ(directory.formatID, "wad3");
    EXPECT_EQ(directory.entries[0].facts.textureSize, (TextureSize{32, 16}));
    EXPECT_EQ(directory.entries[0].byteCount, static_cast<std::int64_t>(wad3Lump("A", 32, 16).size()));
    EXPECT_FALSE(directory.entries[1].facts.isTexture());
    // Decoding one directory entry keeps its id and gives the same content as the matching lump
    // from a full read.
    const Lump decoded = directory.lump(directory.entries[0]);
    EXPECT_EQ(decoded.id(), directory.entries[0].id());
    const auto read = format.read(file, "halflife", {});
    EXPECT_TRUE(decoded.hasSameContent(read.lumps[0]));
}
