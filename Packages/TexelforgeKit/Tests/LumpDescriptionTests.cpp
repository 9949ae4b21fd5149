/*
 * Tests the text layer that turns surface kinds, lumps and issues into user-facing strings, and
 * the helper that joins lists of words. The helpers fetch game profiles and container formats from
 * the standard registries and build small lumps. Each test runs a table of cases through one
 * static function and compares the result with the expected sentence. Tests that format numbers,
 * quotes or lists first set a locale with ScopedLocale. The issue test also checks that every
 * issue kind appears in its table.
 */
#include "TexelforgeKit/Text/ListText.h"
#include "TexelforgeKit/Text/LumpDescription.h"

#include "EnglishLocale.h"

#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/GameProfileRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace texelforgekit;
using radidu::AnimationFrame;
using radidu::Issue;
using radidu::NameProblem;
using radidu::SurfaceKind;

namespace {

// The registry result is dereferenced unchecked, so callers pass only ids the standard registry
// holds, here quake, hexen2 and halflife.
const radidu::GameProfile& profile(const std::string& id) {
    return *radidu::GameProfileRegistry::standard().profile(id);
}

const radidu::TextureContainerFormat& format(const std::string& id) {
    return *radidu::FormatRegistry::standard().format(id);
}

// Every frame is of a texture named lava in the normal variant; only the index and cycle vary, and
// random tiles pass Cycle::random.
AnimationFrame frame(std::int64_t index, AnimationFrame::Cycle cycle = AnimationFrame::Cycle::timed) {
    return {"lava", AnimationFrame::Variant::normal, index, cycle};
}

// Builds a one-image texture of width × height zero pixels; the product is cast to size_t, so the
// sizes used stay small and positive.
radidu::MipTexture texture(std::int64_t width, std::int64_t height) {
    return radidu::MipTexture({radidu::IndexedImage(
        width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height)))});
}

// Wraps raw bytes with a type byte in an opaque payload under a fresh UUID and the fixed name
// lump; the byte vector is moved into the payload.
radidu::Lump opaque(std::uint8_t type, std::vector<std::uint8_t> bytes) {
    return radidu::Lump(radidu::UUID(), "lump", radidu::LumpPayload::opaque(type, std::move(bytes)));
}

} // namespace

TEST(LumpDescription, KindTitles) {
    struct Case {
        SurfaceKind kind;
        std::optional<AnimationFrame> frame;
        bool translucent;
        bool decal;
        const char* title;
    };
    // The decal flag wins over the kind, as sky and transparent both give Decal; translucent
    // changes only liquid titles; a given frame appends its number, called frame for animations
    // and variant for random tiles.
    const Case cases[] = {
        {SurfaceKind::sky, std::nullopt, false, true, "Decal"},
        {SurfaceKind::transparent, std::nullopt, true, true, "Decal"},
        {SurfaceKind::solid, std::nullopt, false, false, "Solid"},
        {SurfaceKind::solid, std::nullopt, true, false, "Solid"},
        {SurfaceKind::liquid, std::nullopt, true, false, "Liquid, translucent"},
        {SurfaceKind::liquid, std::nullopt, false, false, "Liquid"},
        {SurfaceKind::sky, std::nullopt, false, false, "Sky"},
        {SurfaceKind::animated, frame(3), false, false, "Animated (frame 3)"},
        {SurfaceKind::animated, std::nullopt, false, false, "Animated"},
        {SurfaceKind::alternateAnimated, frame(1), false, false, "Alternate animation (frame 1)"},
        {SurfaceKind::alternateAnimated, std::nullopt, false, false, "Alternate animation"},
        {SurfaceKind::randomTiled, frame(4, AnimationFrame::Cycle::random), false, false,
         "Random tile (variant 4)"},
        {SurfaceKind::randomTiled, std::nullopt, false, false, "Random tile"},
        {SurfaceKind::transparent, std::nullopt, false, false, "Transparent"},
        {SurfaceKind::other, std::nullopt, false, false, "Other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LumpDescription::kindTitle(c.kind, c.frame, c.translucent, c.decal), c.title) << c.title;
}

TEST(LumpDescription, KindExplanationsFollowTheGame) {
    struct Case {
        SurfaceKind kind;
        const char* game;
        std::optional<AnimationFrame> frame;
        bool translucent;
        bool decal;
        const char* explanation;
    };
    // Explanations depend on the game profile: Half-Life skies name the skybox while Quake and
    // Hexen II scroll, Quake transparency names index 255 but Hexen II gets the bare title, and
    // animation explanations leave out the frame number.
    const Case cases[] = {
        {SurfaceKind::transparent, "halflife", std::nullopt, false, true,
         "Decal (one colour, each pixel’s index its opacity)"},
        {SurfaceKind::liquid, "hexen2", std::nullopt, true, false, "Liquid (translucent, warps in game)"},
        {SurfaceKind::liquid, "quake", std::nullopt, false, false, "Liquid (warps in game)"},
        {SurfaceKind::sky, "quake", std::nullopt, false, false, "Sky (scrolls in game)"},
        {SurfaceKind::sky, "hexen2", std::nullopt, false, false, "Sky (scrolls in game)"},
        {SurfaceKind::sky, "halflife", std::nullopt, false, false, "Sky (shows the skybox in game)"},
        {SurfaceKind::animated, "quake", frame(3), false, false, "Animated"},
        {SurfaceKind::alternateAnimated, "quake", frame(1), false, false, "Alternate animation"},
        {SurfaceKind::randomTiled, "halflife", frame(2, AnimationFrame::Cycle::random), false, false,
         "Random tile (picked per surface in game)"},
        {SurfaceKind::transparent, "quake", std::nullopt, false, false,
         "Transparent (index 255 is see-through)"},
        {SurfaceKind::transparent, "hexen2", std::nullopt, false, false, "Transparent"},
        {SurfaceKind::solid, "quake", std::nullopt, false, false, "Solid"},
        {SurfaceKind::other, "quake", std::nullopt, false, false, "Other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LumpDescription::kindExplanation(c.kind, c.frame, profile(c.game), c.translucent, c.decal),
                  c.explanation)
            << c.game << ": " << c.explanation;
}

TEST(LumpDescription, IssueMessages) {
    // English makes the numbers, curly quotes and list joining match the sentences below.
    const testsupport::ScopedLocale english;
    using K = Issue::Kind;
    struct Case {
        K kind;
        const char* message;
    };
    // Names are joined as in ListText, two with and and three with a serial comma; the lump type
    // is printed as two uppercase hex digits, so 0x0a becomes 0x0A.
    const Case cases[] = {
        {K::sizeNotMultiple(100, 64, 16), "Size 100 × 64 is not a multiple of 16."},
        {K::name(NameProblem::tooLong(17, 15)), "The name has 17 characters; the maximum is 15."},
        {K::name(NameProblem::empty()), "The name is empty."},
        {K::name(NameProblem::invalidCharacters()),
         "The name may only contain ASCII letters, digits and symbols, without spaces."},
        {K::duplicateName("Lava"), "Another lump is also named “Lava” (names are not case-sensitive)."},
        // Names are put in as they are, never read for placeholders.
        {K::duplicateName("%1%2"), "Another lump is also named “%1%2” (names are not case-sensitive)."},
        {K::unexpectedSize(128, 64, 256, 128), "Sky textures should be 256 × 128; this one is 128 × 64."},
        {K::fullbrightPixels(1234), "1234 fullbright pixels will glow in the dark."},
        {K::invalidAnimationName("+"),
         "Not an animation frame: names starting with “+” need a frame number."},
        {K::animationFramesMissing({"+1lava", "+2lava"}),
         "Incomplete animation: 2 frames missing: “+1lava” and “+2lava”."},
        {K::animationFramesMissing({"+1lava", "+2lava", "+3lava"}),
         "Incomplete animation: 3 frames missing: “+1lava”, “+2lava”, and “+3lava”."},
        {K::animationNameCase({"+1lava", "+0LAVA"}),
         "Incomplete animation: “+1lava” and “+0LAVA” must be spelled exactly alike."},
        {K::animationJoinsRandomTiles({"+0rock", "-0rock"}),
         "Animation and random tiles share a name: the game joins “+0rock” and “-0rock” into one set. Rename "
         "one of them."},
        {K::animationFrameLimit(10, "lava"),
         "Incomplete animation: animations have at most 10 frames, so this one doesn’t belong to “lava”."},
        {K::animationFrameSize(32, 16, "+0lava", 64, 64),
         "Animation frames differ in size: “+0lava” is 64 × 64."},
        {K::animationFrameSize(32, 16, "%3", 64, 48), "Animation frames differ in size: “%3” is 64 × 48."},
        {K::wrongLumpType(0x45), "Texture stored with wrong type (0x45). Level editors and compilers may "
                                 "ignore it. Repair with Texture "
                                 "▸ Repair Selected Texture Types."},
        {K::wrongLumpType(0x0a), "Texture stored with wrong type (0x0A). Level editors and compilers may "
                                 "ignore it. Repair with Texture "
                                 "▸ Repair Selected Texture Types."},
    };
    // Holds the variant index of each case's kind; repeats collapse in the set, so its size
    // reaches variant_size_v only when every alternative of K::Value has at least one case, and a
    // new issue kind without a sentence fails the check.
    std::set<std::size_t> kindsCovered;
    for (const auto& c : cases) {
        EXPECT_EQ(LumpDescription::message(Issue(c.kind)), QString::fromUtf8(c.message)) << Issue(c.kind);
        kindsCovered.insert(c.kind.position());
    }
    EXPECT_EQ(kindsCovered.size(), std::variant_size_v<K::Value>)
        << "every kind of issue has a sentence above";
}

TEST(LumpDescription, DetailsOfTexturesAndOtherLumps) {
    const testsupport::ScopedLocale english;
    // A WAD2 picture: width and height, then its pixels.
    const std::vector<std::uint8_t> picture = {2, 0, 0, 0, 2, 0, 0, 0, 1, 2, 3, 4};
    struct Case {
        radidu::Lump lump;
        const char* format;
        const char* detail;
        const char* spoken;
    };
    // The bytes 2, 0, 0, 0 are read as four-byte little-endian numbers, giving 2 × 2 and four
    // pixel bytes. Type 0x40 is a palette in wad2 but only raw bytes in wad3, so the meaning of a
    // type byte depends on the format. Raw sizes switch to kilobytes, 2048 bytes giving 2 KB. Only
    // textures read differently aloud, with by and pixels.
    const Case cases[] = {
        {radidu::Lump("brick", texture(64, 32)), "wad2", "64 × 32", "64 by 32 pixels"},
        {radidu::Lump("brick", texture(16, 48)), "wad3", "16 × 48", "16 by 48 pixels"},
        {opaque(0x40, std::vector<std::uint8_t>(768)), "wad2", "Palette", "Palette"},
        {opaque(0x40, std::vector<std::uint8_t>(768)), "wad3", "Raw 768 bytes", "Raw 768 bytes"},
        {opaque(0x44, std::vector<std::uint8_t>(2048)), "wad2", "Raw 2 KB", "Raw 2 KB"},
        {opaque(0x42, picture), "wad3", "Picture 2 × 2", "Picture 2 × 2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LumpDescription::detail(c.lump, format(c.format)), QString::fromUtf8(c.detail)) << c.detail;
        EXPECT_EQ(LumpDescription::spokenDetail(c.lump, format(c.format)), QString::fromUtf8(c.spoken))
            << c.spoken;
    }
}

TEST(LumpDescription, DimensionsAreTheSameInEveryLanguage) {
    // Egyptian Arabic formats numbers with Arabic-Indic digits, yet dimensions and details are
    // expected in Western digits with the × sign.
    const testsupport::ScopedLocale arabic(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(LumpDescription::dimensions(texture(1024, 16)), "1024 × 16");
    EXPECT_EQ(LumpDescription::detail(radidu::Lump("x", texture(64, 32)), format("wad2")), "64 × 32");
}

TEST(ListText, NamesAndGames) {
    using Type = ListText::Type;
    struct Case {
        QStringList items;
        Type type;
        const char* locale;
        const char* text;
    };
    // An empty list gives an empty string and one item stays as it is; English puts a comma before
    // and or or with three items, German puts none before und.
    const Case cases[] = {
        {{}, Type::conjunction, "en", ""},
        {{"a"}, Type::conjunction, "en", "a"},
        {{"a", "b"}, Type::conjunction, "en", "a and b"},
        {{"a", "b", "c"}, Type::conjunction, "en", "a, b, and c"},
        {{"Quake", "Hexen II", "Half-Life"}, Type::disjunction, "en", "Quake, Hexen II, or Half-Life"},
        {{"a", "b", "c"}, Type::conjunction, "de", "a, b und c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListText::joined(c.items, c.type, c.locale), QString::fromUtf8(c.text)) << c.text;

    // Each name is put in curly quotes, then joined as a conjunction.
    EXPECT_EQ(ListText::quotedNames({"+0lava"}), "“+0lava”");
    EXPECT_EQ(ListText::quotedNames({"a", "b", "c"}), "“a”, “b”, and “c”");

    // Game names come in the registry's order, which must read Quake, Hexen II, Half-Life for the
    // expected sentence.
    QStringList games;
    for (const auto& game : radidu::GameProfileRegistry::standard().profiles())
        games << QString::fromStdString(game->gameName());
    EXPECT_EQ(ListText::joined(games, Type::disjunction), "Quake, Hexen II, or Half-Life");
}
