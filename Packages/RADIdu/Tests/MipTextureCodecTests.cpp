/*
 * Tests MipTextureCodec on mip texture lumps whose 40-byte header holds a name, the width at byte
 * 16, the height at 20 and four level offsets at 24, 28, 32 and 36. layout recognises a header
 * whose offsets and sizes fit the lump, and hasStandardLayout further requires the levels packed
 * straight after the header and ending the lump. decode and encode round-trip a lump, stored
 * builds a texture whose levels are slices of a FileSource, and encoding such a texture fails with
 * the texture's name once its file has changed.
 */
#include "RADIdu/Binary/ByteReader.h"
#include "RADIdu/Formats/WADError.h"
#include "RADIdu/Formats/WADFile/MipTextureCodec.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace radidu;
using namespace radidu::testing;

namespace {

// Writes v little-endian over four bytes at at; the caller keeps at + 4 within bytes.
void setU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int s = 0; s < 4; ++s) bytes[at + static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(v >> (8 * s));
}

} // namespace

TEST(MipTextureCodec, StandardLayoutOfA64By64Texture) {
    auto lump = mipLump("WALL", 64, 64);
    // 40 header bytes plus 4096 + 1024 + 256 + 64 pixels.
    ASSERT_EQ(lump.size(), 5480u);
    const auto layout = MipTextureCodec::layout(lump);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->offsets, (std::array<std::int64_t, 4>{40, 4136, 5160, 5416}));
    EXPECT_TRUE(MipTextureCodec::hasStandardLayout(lump));
    // One trailing byte makes the layout non-standard, yet it is still recognised.
    lump.push_back(0);
    EXPECT_FALSE(MipTextureCodec::hasStandardLayout(lump));
    EXPECT_TRUE(MipTextureCodec::layout(lump));
}

TEST(MipTextureCodec, RecognitionLimits) {
    struct Case {
        const char* what;
        std::uint32_t width, height;
        // An optional header patch: the byte offset of a field and the value written there.
        std::optional<std::pair<std::size_t, std::uint32_t>> patch; // header offset, value
        bool recognised, standard;
    };
    const Case cases[] = {
        {"width 0", 1, 1, std::pair<std::size_t, std::uint32_t>{16, 0}, false, false},
        {"width 4097", 4097, 1, std::nullopt, false, false},
        {"width 4096", 4096, 1, std::nullopt, true, true},
        {"offset 39", 16, 16, std::pair<std::size_t, std::uint32_t>{24, 39}, false, false},
        {"level 3 offset past the end", 16, 16, std::pair<std::size_t, std::uint32_t>{36, 10000}, false, false},
        {"levels on top of each other", 16, 16, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        auto lump = mipLump("T", c.width, c.height);
        if (c.patch) setU32(lump, c.patch->first, c.patch->second);
        // This case overwrites all four level offsets with 40 so the levels overlap.
        if (std::string(c.what) == "levels on top of each other")
            for (std::size_t at : {24u, 28u, 32u, 36u}) setU32(lump, at, 40);
        EXPECT_EQ(MipTextureCodec::layout(lump).has_value(), c.recognised) << c.what;
        EXPECT_EQ(MipTextureCodec::hasStandardLayout(lump), c.standard) << c.what;
    }
    // 23 bytes, shorter than the 40-byte header, are not recognised.
    EXPECT_FALSE(MipTextureCodec::layout(std::vector<std::uint8_t>(23, 0)));
}

TEST(MipTextureCodec, TinyTexturesHaveEmptyLevels) {
    // Levels of a 4 by 4 texture are 4, 2, 1 and 0 pixels wide, so the last is empty.
    const auto lump = mipLump("T", 4, 4);
    const auto texture = MipTextureCodec::decode(lump);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->mips.size(), 4u);
    EXPECT_EQ(texture->mips[2].width(), 1);
    EXPECT_EQ(texture->mips[3].width(), 0);
    EXPECT_EQ(texture->mips[3].pixelCount(), 0);
    // Encoding the decoded texture gives back the lump byte for byte.
    EXPECT_EQ(MipTextureCodec::encode(*texture, "T"), lump);
}

TEST(MipTextureCodec, StoredLevelsAreSlicesAndReadNothing) {
    // A 16 by 8 texture has levels of 128, 32, 8 and 2 pixels, so the slice below covers 210
    // bytes.
    const auto lump = mipLump("T", 16, 8);
    auto source = FileSource::inMemory(lump);
    const auto texture = MipTextureCodec::stored(*MipTextureCodec::layout(lump), FileSlice(source, 0, 40 + 128 + 32 + 8 + 2));
    ASSERT_EQ(texture.mips.size(), 4u);
    const auto* slice = texture.mips[1].storage().storedSlice();
    ASSERT_TRUE(slice);
    // Level 1 starts after the header and the 128 pixels of level 0.
    EXPECT_EQ(slice->offset(), 40 + 128);
    EXPECT_EQ(slice->count(), 32);
    // A stored texture carries no palette.
    EXPECT_FALSE(texture.palette);
    EXPECT_EQ(*texture.mips[0].pixelArray(), std::vector<std::uint8_t>(lump.begin() + 40, lump.begin() + 168));
}

TEST(MipTextureCodec, EncodingWritesOnlyTheLevelsATextureHasAndCutsLongNames) {
    // Two levels only, of 32 and 8 pixels.
    const MipTexture texture({IndexedImage(8, 4, std::vector<std::uint8_t>(32, 1)),
                              IndexedImage(4, 2, std::vector<std::uint8_t>(8, 2))},
                             std::nullopt);
    const auto bytes = MipTextureCodec::encode(texture, "abcdefghijklmnopqrst");
    ASSERT_EQ(bytes.size(), 40u + 32 + 8);
    EXPECT_EQ(MipTextureCodec::encodedSize(texture), 80);
    // The name is cut to fifteen characters and the sixteenth byte is a terminating zero.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 15), "abcdefghijklmno");
    EXPECT_EQ(bytes[15], 0);
    const ByteReader reader(bytes);
    EXPECT_EQ(reader.uint32(24), 40u);
    // Level 1 follows the header and the 32 pixels of level 0; the offsets of the absent levels 2
    // and 3 are 0.
    EXPECT_EQ(reader.uint32(28), 72u);
    EXPECT_EQ(reader.uint32(32), 0u);
    EXPECT_EQ(reader.uint32(36), 0u);
}

TEST(MipTextureCodec, EncodingATextureWhoseFileChangedNamesTheTexture) {
    TempFolder folder;
    const auto lump = mipLump("T", 16, 16);
    writeFile(folder / "f", lump);
    // The pending source is bound to the file on disk holding the same bytes.
    auto source = FileSource::pending(lump);
    ASSERT_TRUE(source->bind(folder / "f", false));
    const auto texture = MipTextureCodec::stored(*MipTextureCodec::layout(lump), FileSlice(source, 0, static_cast<std::int64_t>(lump.size())));
    // The pause and the one byte longer contents make the rewritten file differ from the one
    // bound.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writeFile(folder / "f", patternBytes(lump.size() + 1));
    try {
        MipTextureCodec::encode(texture, "BRICK");
        FAIL() << "encoding succeeded";
    } catch (const WADError& e) {
        // The error names the texture by the name given to encode.
        EXPECT_EQ(e, WADError::unreadable("BRICK"));
    }
}
