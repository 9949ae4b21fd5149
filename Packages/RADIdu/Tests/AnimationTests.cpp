/*
 * Tests how each game profile reads and writes animation frame names, how frame numbers past 9 are
 * recovered from the base, and how AnimationIndex groups lumps into sequences by base, variant and
 * cycle. Each case checks both the name overloads and the lump-facts overloads.
 */
#include "RADIdu/Games/AnimationIndex.h"
#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/HexenIIProfile.h"
#include "RADIdu/Games/QuakeProfile.h"

#include <gtest/gtest.h>

using namespace radidu;

namespace {

using Variant = AnimationFrame::Variant;
using Cycle = AnimationFrame::Cycle;

// One instance of each profile, shared read-only by every test.
const QuakeProfile quake;
const HexenIIProfile hexen;
const HalfLifeProfile halfLife;

// Cycle defaults to timed, the only cycle the '+' prefix yields.
AnimationFrame frame(std::string base, Variant variant, std::int64_t index, Cycle cycle = Cycle::timed) {
    return {std::move(base), variant, index, cycle};
}

// A fresh UUID on every call, so two lumps of one name still differ by id.
LumpFacts texture(const std::string& name) {
    return LumpFacts{UUID(), name, TextureSize{16, 16}, std::nullopt, std::nullopt};
}

} // namespace

TEST(AnimationFrames, FrameGrammarOfEachGame) {
    struct Case {
        const NamedFrameAnimations& game;
        std::string name;
        std::optional<AnimationFrame> frame;
    };
    // Each case is name to expected frame. An upper-case letter reads as its lower case ("+J" is
    // alternate 9) while the base keeps its case. Only the first character after the prefix is the
    // frame, so "+10lava" is frame 1 of "0lava". Letters past j and a missing frame character give
    // nothing. Only Half-Life reads '-' as a random tile.
    const std::vector<Case> cases = {
        {quake, "+0lava", frame("lava", Variant::normal, 0)},
        {quake, "+Jwall", frame("wall", Variant::alternate, 9)},
        {quake, "+aWall", frame("Wall", Variant::alternate, 0)},
        {quake, "+0", frame("", Variant::normal, 0)},
        {quake, "+10lava", frame("0lava", Variant::normal, 1)},
        {quake, "+", std::nullopt},
        {quake, "+k", std::nullopt},
        {quake, "+-1x", std::nullopt},
        {quake, "lava", std::nullopt},
        {quake, "", std::nullopt},
        {quake, "-0rock", std::nullopt},
        {quake, "+\xC3\x80lava", std::nullopt}, // +Àlava: its lower case is no frame letter
        {quake, "+\xC4\xB0x", std::nullopt},    // +İx: its lower case is two scalars
        {quake, "+0\xC3\xA9t\xC3\xA9", frame("\xC3\xA9t\xC3\xA9", Variant::normal, 0)},
        {hexen, "+3torch", frame("torch", Variant::normal, 3)},
        {halfLife, "-0rock", frame("rock", Variant::normal, 0, Cycle::random)},
        {halfLife, "-arock", frame("rock", Variant::alternate, 0, Cycle::random)},
        {halfLife, "-Brock", frame("rock", Variant::alternate, 1, Cycle::random)},
        {halfLife, "+5lava", frame("lava", Variant::normal, 5)},
        {halfLife, "-rock", std::nullopt},
        {halfLife, "-", std::nullopt},
    };
    // The name overload and the LumpFacts overload must agree on every case.
    for (const auto& c : cases) {
        EXPECT_EQ(c.game.animationFrame(c.name), c.frame) << c.game.id() << " " << c.name;
        // The lump's answer reads its name the same way.
        EXPECT_EQ(c.game.animationFrame(texture(c.name)), c.frame) << c.game.id() << " " << c.name;
    }
}

TEST(AnimationFrames, InvalidAnimationNames) {
    struct Case {
        const NamedFrameAnimations& game;
        std::string name;
        bool invalid;
    };
    // A name with an animation prefix but no valid frame character is invalid. "-zrock" is invalid
    // for Half-Life only, since the other games do not treat '-' as a prefix. Plain names are
    // never invalid.
    const std::vector<Case> cases = {
        {quake, "+", true},       {quake, "+zlava", true},     {quake, "-0rock", false},
        {quake, "-zrock", false}, {quake, "+0lava", false},    {quake, "wall", false},
        {hexen, "+k", true},      {halfLife, "-zrock", true},  {halfLife, "+", true},
        {halfLife, "-", true},    {halfLife, "-0rock", false}, {halfLife, "rock", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.game.isInvalidAnimationName(c.name), c.invalid) << c.game.id() << " " << c.name;
}

TEST(AnimationFrames, FrameNumbersPastTheLimit) {
    // A base that starts with a digit is read as the tens: "0lava" at frame 1 means frame 10,
    // "5lava" at frame 2 means 25. Quake drops the random cycle, while Half-Life keeps it.
    EXPECT_EQ(quake.intendedFrame(frame("0lava", Variant::normal, 1)), frame("lava", Variant::normal, 10));
    EXPECT_EQ(quake.intendedFrame(frame("5lava", Variant::alternate, 2, Cycle::random)),
              frame("lava", Variant::alternate, 25));
    EXPECT_EQ(halfLife.intendedFrame(frame("3rock", Variant::normal, 1, Cycle::random)),
              frame("rock", Variant::normal, 13, Cycle::random));
    // With no leading digit, or with an empty base, there is no intended frame.
    EXPECT_EQ(quake.intendedFrame(frame("lava", Variant::normal, 1)), std::nullopt);
    EXPECT_EQ(hexen.intendedFrame(frame("", Variant::normal, 1)), std::nullopt);

    // The base with its leading digit stripped. A lone digit leaves an empty base, and no leading
    // digit gives nullopt.
    EXPECT_EQ(quake.animationBeyondFrameLimit("5fire"), "fire");
    EXPECT_EQ(halfLife.animationBeyondFrameLimit("0"), "");
    EXPECT_EQ(quake.animationBeyondFrameLimit("fire"), std::nullopt);
    EXPECT_EQ(quake.animationBeyondFrameLimit(""), std::nullopt);
    // All three games cap a sequence at ten frames.
    for (const NamedFrameAnimations* game :
         {static_cast<const NamedFrameAnimations*>(&quake), static_cast<const NamedFrameAnimations*>(&hexen),
          static_cast<const NamedFrameAnimations*>(&halfLife)})
        EXPECT_EQ(game->maxAnimationFrames(), 10);
}

TEST(AnimationFrames, FrameNames) {
    // Alternate index 2 is written as the letter 'c'.
    EXPECT_EQ(quake.animationFrameName("lava", Variant::alternate, 2), "+clava");
    EXPECT_EQ(quake.animationFrameName("lava", Variant::normal, 9), "+9lava");
    EXPECT_EQ(hexen.animationFrameName("torch", Variant::alternate, 9), "+jtorch");
    // Quake writes '+' even for a random cycle, while Half-Life writes '-' for random and '+' for
    // timed.
    EXPECT_EQ(quake.animationFrameName("lava", Variant::normal, 3, Cycle::random), "+3lava");
    EXPECT_EQ(halfLife.animationFrameName("lava", Variant::normal, 3, Cycle::random), "-3lava");
    // The round trip covers every variant, the indices 0 to 9 and both cycles, and keeps the
    // base's case.
    EXPECT_EQ(halfLife.animationFrameName("lava", Variant::alternate, 0, Cycle::timed), "+alava");
    // Every name written reads back as its frame.
    for (const auto variant : AnimationFrame::allVariants)
        for (std::int64_t index = 0; index < 10; ++index)
            for (const auto cycle : {Cycle::timed, Cycle::random})
                EXPECT_EQ(halfLife.animationFrame(halfLife.animationFrameName("Rock", variant, index, cycle)),
                          frame("Rock", variant, index, cycle));
}

// Slots are indexed by frame number, so "+0lava" and "+2lava" leave slot 1 empty. "wall" joins no
// sequence.
TEST(AnimationIndex, GroupsFramesOfBothVariantsWithGaps) {
    const std::vector<LumpFacts> lumps = {texture("+2lava"), texture("+0lava"), texture("wall"),
                                          texture("+alava")};
    const AnimationIndex index(lumps, quake);
    ASSERT_EQ(index.sequences().size(), 1u);
    const auto& lava = index.sequences()[0];
    EXPECT_EQ(lava.base, "lava");
    EXPECT_EQ(lava.cycle, Cycle::timed);
    EXPECT_EQ(lava.normal, (AnimationIndex::Sequence::Slots{lumps[1].id, std::nullopt, lumps[0].id}));
    EXPECT_EQ(lava.alternate, (AnimationIndex::Sequence::Slots{lumps[3].id}));
    EXPECT_EQ(lava.variants(), (std::vector<Variant>{Variant::normal, Variant::alternate}));
    // Lump ids list the normal slots, then the alternate slots, skipping the gaps.
    EXPECT_EQ(lava.lumpIDs(), (std::vector<UUID>{lumps[1].id, lumps[0].id, lumps[3].id}));
    EXPECT_EQ(lava.frames(Variant::alternate), lava.alternate);
    EXPECT_EQ(lava.id(), (AnimationIndex::Sequence::ID{"lava", Cycle::timed}));
    EXPECT_EQ(index.frame(lumps[0].id), frame("lava", Variant::normal, 2));
    EXPECT_EQ(index.frame(lumps[2].id), std::nullopt);
    EXPECT_EQ(index.sequence(lumps[2].id), nullptr);
    // The sequence lookup returns a pointer into the index's own vector.
    EXPECT_EQ(index.sequence(lumps[3].id), &lava);
}

// Half-Life merges bases that differ only in case and keeps the spelling met first, "LAVA". Quake
// keeps the two apart.
TEST(AnimationIndex, OnlyHalfLifeLinksBasesThatDifferInCase) {
    const std::vector<LumpFacts> lumps = {texture("+0LAVA"), texture("+1lava")};
    const AnimationIndex linked(lumps, halfLife);
    ASSERT_EQ(linked.sequences().size(), 1u);
    EXPECT_EQ(linked.sequences()[0].base, "LAVA");
    EXPECT_EQ(linked.sequences()[0].normal.size(), 2u);
    EXPECT_EQ(AnimationIndex(lumps, quake).sequences().size(), 2u);

    // Timed frames and random tiles of one base are two sequences, in the order first met.
    const AnimationIndex tiles({texture("-1rock"), texture("+0rock"), texture("-0ROCK")}, halfLife);
    // "-1rock" and "-0ROCK" merge into the random sequence, listed first because "-1rock" comes
    // first. "+0rock" forms the timed sequence.
    ASSERT_EQ(tiles.sequences().size(), 2u);
    EXPECT_EQ(tiles.sequences()[0].id(), (AnimationIndex::Sequence::ID{"rock", Cycle::random}));
    EXPECT_EQ(tiles.sequences()[0].lumpIDs().size(), 2u);
    EXPECT_EQ(tiles.sequences()[1].id(), (AnimationIndex::Sequence::ID{"rock", Cycle::timed}));
}

// Both lumps still resolve to the frame and its sequence. Only the slot keeps the later id.
TEST(AnimationIndex, TheLaterOfTwoEqualFramesHoldsTheSlot) {
    const std::vector<LumpFacts> lumps = {texture("+0lava"), texture("+0lava")};
    const AnimationIndex index(lumps, quake);
    ASSERT_EQ(index.sequences().size(), 1u);
    EXPECT_EQ(index.sequences()[0].normal, (AnimationIndex::Sequence::Slots{lumps[1].id}));
    for (const auto& lump : lumps) {
        EXPECT_EQ(index.frame(lump.id), frame("lava", Variant::normal, 0));
        EXPECT_EQ(index.sequence(lump.id), &index.sequences()[0]);
    }
}

// A lump with a frame name but an opaque payload gets no frame. Only the texture "+1lava" forms a
// sequence, leaving slot 0 empty.
TEST(AnimationIndex, OpaqueLumpsAndTheEmptyIndexHaveNoFrames) {
    const Lump opaque(UUID(), "+0lava", LumpPayload::opaque(0x42, std::vector<std::uint8_t>(8)));
    const Lump textureLump("+1lava", MipTexture({IndexedImage(16, 16, std::vector<std::uint8_t>(256))}));
    const AnimationIndex index(std::vector<Lump>{opaque, textureLump}, quake);
    EXPECT_EQ(index.frame(opaque.id()), std::nullopt);
    EXPECT_EQ(index.sequence(opaque.id()), nullptr);
    ASSERT_EQ(index.sequences().size(), 1u);
    EXPECT_EQ(index.sequences()[0].normal, (AnimationIndex::Sequence::Slots{std::nullopt, textureLump.id()}));
    EXPECT_EQ(index.sequences()[0].variants(), std::vector<Variant>{Variant::normal});

    // A default-built index has no sequences and answers every lookup with nothing.
    const AnimationIndex empty;
    EXPECT_TRUE(empty.sequences().empty());
    EXPECT_EQ(empty.frame(textureLump.id()), std::nullopt);
    EXPECT_EQ(empty.sequence(textureLump.id()), nullptr);
}
