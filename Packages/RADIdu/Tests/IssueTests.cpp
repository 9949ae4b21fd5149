/*
 * Tests validation issues and texture statistics. One table checks each Issue::Kind factory's
 * position in the kind, its severity and whether it needs attention. Further tests check how
 * severities order, convert from raw values, and how equality and hashing treat case and payload.
 * TextureStatistics is built from a mip texture, a surface kind and a game profile, and reports
 * colours used and fullbright pixels of the first level only. In these cases Quake counts indices
 * 240 and 255 as fullbright, except 255 on transparent surfaces, and HexenII counts 240 as not
 * fullbright.
 */
#include "RADIdu/Games/HexenIIProfile.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Validation/Issue.h"
#include "RADIdu/Validation/TextureStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

using namespace radidu;
using K = Issue::Kind;
using S = Issue::Severity;

TEST(Issue, EachKindHasItsSeverityAndOnlyFullbrightPixelsNeedNoAttention) {
    // Entries follow the declaration order of the kinds. Only fullbrightPixels is info;
    // sizeNotMultiple, an empty name and wrongLumpType are errors.
    const std::pair<K, S> kinds[] = {
        {K::sizeNotMultiple(24, 16, 16), S::error},
        {K::name(NameProblem::empty()), S::error},
        {K::duplicateName("wall"), S::warning},
        {K::unexpectedSize(128, 128, 256, 128), S::warning},
        {K::fullbrightPixels(3), S::info},
        {K::invalidAnimationName("+"), S::warning},
        {K::animationFramesMissing({"+1lava"}), S::warning},
        {K::animationNameCase({"+0Lava", "+1lava"}), S::warning},
        {K::animationJoinsRandomTiles({"+0rock", "-0rock"}), S::warning},
        {K::animationFrameLimit(10, "lava"), S::warning},
        {K::animationFrameSize(32, 64, "+0lava", 64, 64), S::warning},
        {K::wrongLumpType(0x43), S::error},
    };
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const Issue issue(kinds[i].first);
        SCOPED_TRACE(::testing::PrintToString(issue));
        EXPECT_EQ(issue.kind.position(), i); // the table follows the declaration order
        EXPECT_EQ(issue.severity(), kinds[i].second);
        // needsAttention is false exactly for the FullbrightPixels case, the only info entry here.
        EXPECT_EQ(issue.needsAttention(), !issue.kind.as<K::FullbrightPixels>());
    }
}

TEST(Issue, SeveritiesOrderByRawValue) {
    std::vector<S> severities{S::error, S::info, S::warning};
    // Sorting ranks by raw value, which puts info below warning below error.
    std::sort(severities.begin(), severities.end());
    EXPECT_EQ(severities, (std::vector<S>{S::info, S::warning, S::error}));
    // Raw value 1 maps to warning; values outside the defined range, such as 3 and -1, give no
    // severity.
    EXPECT_EQ(Issue::severityFromRawValue(1), S::warning);
    EXPECT_EQ(Issue::severityFromRawValue(3), std::nullopt);
    EXPECT_EQ(Issue::severityFromRawValue(-1), std::nullopt);
}

TEST(Issue, EqualityAndHashFollowCaseAndPayload) {
    // The order of the missing frame names matters for equality.
    EXPECT_NE(Issue(K::animationFramesMissing({"+1lava", "+2lava"})),
              Issue(K::animationFramesMissing({"+2lava", "+1lava"})));
    // Same payload in another case.
    EXPECT_NE(Issue(K::animationFramesMissing({"+1lava"})), Issue(K::animationNameCase({"+1lava"})));
    // The numbers inside a NameProblem payload take part in equality: 16 and 17 differ.
    EXPECT_NE(Issue(K::name(NameProblem::tooLong(16, 15))), Issue(K::name(NameProblem::tooLong(17, 15))));

    const Issue a(K::animationFrameSize(32, 64, "+0lava", 64, 64));
    const Issue b(K::animationFrameSize(32, 64, "+0lava", 64, 64));
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Issue>{}(a), std::hash<Issue>{}(b));
    // The last two split "abc" differently between names and must stay apart, while a and b
    // collapse into one, leaving 3 entries.
    const std::unordered_set<Issue> set{a, b, Issue(K::animationNameCase({"ab", "c"})),
                                        Issue(K::animationNameCase({"a", "bc"}))};
    EXPECT_EQ(set.size(), 3u);
}

namespace {

// A one-level square texture with every pixel set to index.
MipTexture filled(std::int64_t side, std::uint8_t index) {
    return MipTexture(
        {IndexedImage(side, side, IndexedImage::Bytes(static_cast<std::size_t>(side * side), index))});
}

} // namespace

TEST(TextureStatistics, CountsColoursAndFullbrightPixelsOfTheFirstLevel) {
    const QuakeProfile quake;
    const HexenIIProfile hexen2;
    // 256 bytes fill a 16x16 level: 12 pixels of 240, 8 of 255, one of 7 and 235 of 0, so four
    // colours.
    IndexedImage::Bytes mixed(256, 0);
    std::fill(mixed.begin(), mixed.begin() + 12, std::uint8_t{240});
    std::fill(mixed.begin() + 12, mixed.begin() + 20, std::uint8_t{255});
    mixed[100] = 7;
    // The second level glows entirely and must not count.
    const MipTexture twoLevels(
        {IndexedImage(16, 16, mixed), IndexedImage(8, 8, IndexedImage::Bytes(64, 250))});
    // A stored level whose bytes lie past the end of its source cannot be read.
    const MipTexture unreadable({IndexedImage(
        16, 16, PixelStorage::stored(FileSlice(FileSource::inMemory(IndexedImage::Bytes(10)), 0, 256)))});

    struct Case {
        std::string what;
        MipTexture texture;
        SurfaceKind kind;
        const GameProfile& profile;
        TextureStatistics expected;
    };
    // Expected pairs are {colorsUsed, fullbrightPixelCount}. Mixed and solid counts 12 + 8 = 20
    // fullbrights, transparent drops the 8 pixels of 255 leaving 12, and an unreadable level
    // reports zero for both.
    const Case cases[] = {
        {"index 0", filled(16, 0), SurfaceKind::solid, quake, {1, 0}},
        {"index 240", filled(16, 240), SurfaceKind::solid, quake, {1, 256}},
        {"transparent 255", filled(16, 255), SurfaceKind::transparent, quake, {1, 0}},
        {"solid 255", filled(16, 255), SurfaceKind::solid, quake, {1, 256}},
        {"transparent 240", filled(16, 240), SurfaceKind::transparent, quake, {1, 256}},
        {"no fullbright range", filled(16, 240), SurfaceKind::solid, hexen2, {1, 0}},
        {"mixed", twoLevels, SurfaceKind::solid, quake, {4, 20}},
        {"mixed transparent", twoLevels, SurfaceKind::transparent, quake, {4, 12}},
        {"unreadable", unreadable, SurfaceKind::solid, quake, {0, 0}},
    };
    for (const auto& c : cases) {
        const TextureStatistics statistics(c.texture, c.kind, c.profile);
        EXPECT_EQ(statistics.colorsUsed, c.expected.colorsUsed) << c.what;
        EXPECT_EQ(statistics.fullbrightPixelCount, c.expected.fullbrightPixelCount) << c.what;
    }
}
