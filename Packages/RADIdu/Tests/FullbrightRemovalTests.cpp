/*
 * Tests FullbrightRemoval under Quake's profile, which treats indices 224 and up as glowing.
 * replacements builds an index map that moves only those indices below 224 and keeps index 255 for
 * transparent surfaces. removingFullbrights applies such a map to every mip level and sets no
 * palette on the result. It gives no result when level 0 has nothing to replace, when the surface
 * kind, profile or an unreadable level rules it out.
 */
#include "RADIdu/Games/HexenIIProfile.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Imaging/FullbrightRemoval.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace radidu;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes pixelsOf(const IndexedImage& image) {
    return image.pixelArray().value();
}

// Level 0 of 8 × 8 holds every index from `first` on (wrapping), level 1 of 4 × 4 the given pixels.
MipTexture twoLevels(std::uint8_t first, Bytes level1) {
    // Pixel i is first + 5 × i modulo 256. With first 200 the run 200, 205, …, 220 reaches 225 at
    // i = 5, so level 0 holds fullbrights.
    Bytes level0(64);
    for (std::size_t i = 0; i < level0.size(); ++i)
        level0[i] = static_cast<std::uint8_t>(first + i * 5);
    return MipTexture({IndexedImage(8, 8, level0), IndexedImage(4, 4, std::move(level1))});
}

} // namespace

TEST(FullbrightRemoval, ReplacementsMoveOnlyFullbrightIndicesOutOfTheRange) {
    const QuakeProfile quake;
    for (const SurfaceKind kind : {SurfaceKind::solid, SurfaceKind::transparent}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Indices below 224 map to themselves. The fullbright ones map to some ordinary index.
        const IndexMap map = FullbrightRemoval::replacements(quake.palette(), quake, kind);
        for (int i = 0; i < 224; ++i)
            EXPECT_EQ(map[static_cast<std::size_t>(i)], i);
        for (int i = 224; i < 255; ++i)
            EXPECT_LT(map[static_cast<std::size_t>(i)], 224) << i;
        // The transparent index of a see-through texture does not glow; it also takes no replacement.
        if (kind == SurfaceKind::transparent)
            EXPECT_EQ(map[255], 255);
        else
            EXPECT_LT(map[255], 224);
    }
}

TEST(FullbrightRemoval, AFullbrightColourEqualToAnOrdinaryOneMapsToItsLowestIndex) {
    const QuakeProfile quake;
    Palette::Colors colors = quake.palette().colors();
    const RGB8 teal{0, 128, 128};
    // Three slots share one colour, and the fullbright slot 230 maps to 5, the lower of the two
    // ordinary matches.
    colors[5] = colors[17] = colors[230] = teal;
    const IndexMap map = FullbrightRemoval::replacements(Palette(colors), quake, SurfaceKind::solid);
    EXPECT_EQ(map[230], 5);
}

TEST(FullbrightRemoval, RemovesFullbrightsFromEveryLevelAndLeavesTheRest) {
    const QuakeProfile quake;
    const MipTexture texture =
        twoLevels(200, Bytes{224, 10, 255, 11, 240, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22});
    for (const SurfaceKind kind : {SurfaceKind::solid, SurfaceKind::transparent}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const auto result = FullbrightRemoval::removingFullbrights(texture, kind, quake);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->palette);
        ASSERT_EQ(result->mips.size(), 2u);
        for (std::size_t level = 0; level < 2; ++level) {
            const Bytes before = pixelsOf(texture.mips[level]);
            const Bytes after = pixelsOf(result->mips[level]);
            ASSERT_EQ(after.size(), before.size());
            for (std::size_t i = 0; i < after.size(); ++i) {
                // A pixel stays when it is ordinary, or when it is the transparent 255 of a
                // transparent surface. Every other pixel must land below 224.
                const bool kept = before[i] < 224 || (kind == SurfaceKind::transparent && before[i] == 255);
                if (kept)
                    EXPECT_EQ(after[i], before[i]);
                else
                    EXPECT_LT(after[i], 224);
            }
        }
    }
}

TEST(FullbrightRemoval, NothingToDo) {
    const QuakeProfile quake;
    const HexenIIProfile hexen2;
    // Fullbrights only in the smaller level are left alone: only level 0 is counted.
    const MipTexture smallOnly({IndexedImage(8, 8, Bytes(64, 3)), IndexedImage(4, 4, Bytes(16, 250))});
    EXPECT_FALSE(FullbrightRemoval::removingFullbrights(smallOnly, SurfaceKind::solid, quake));
    const MipTexture glowing = twoLevels(224, Bytes(16, 240));
    // Liquid and sky surfaces, and the Hexen II profile, give no result even for a texture full of
    // fullbrights.
    EXPECT_FALSE(FullbrightRemoval::removingFullbrights(glowing, SurfaceKind::liquid, quake));
    EXPECT_FALSE(FullbrightRemoval::removingFullbrights(glowing, SurfaceKind::sky, quake));
    EXPECT_FALSE(FullbrightRemoval::removingFullbrights(glowing, SurfaceKind::solid, hexen2));
    // A transparent texture whose only high index is its transparent one.
    EXPECT_FALSE(FullbrightRemoval::removingFullbrights(
        MipTexture({IndexedImage(2, 2, Bytes{255, 255, 1, 2})}), SurfaceKind::transparent, quake));
}

TEST(FullbrightRemoval, AnUnreadableLevelGivesNoResult) {
    const QuakeProfile quake;
    // A stored level whose bytes lie past the end of its source cannot be read.
    const IndexedImage unreadable(4, 4,
                                  PixelStorage::stored(FileSlice(FileSource::inMemory(Bytes(10)), 0, 16)));
    const MipTexture texture({IndexedImage(8, 8, Bytes(64, 240)), unreadable});
    // Level 0 is all fullbright, yet the unreadable second level means no result is given at all.
    EXPECT_FALSE(FullbrightRemoval::removingFullbrights(texture, SurfaceKind::solid, quake));
}
