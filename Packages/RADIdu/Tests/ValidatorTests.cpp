/*
 * Checks the Validator against tables of expected issues. Cases cover a lump's own name, size and
 * stored type; duplicate names across all lumps; animation and random-tile sets; a directory of
 * thousands of lumps; and fullbright pixel counts. Most cases work from LumpFacts alone, which
 * carry names and sizes but no pixels. Only validate on a container or a lump counts fullbright
 * pixels, and the last test watches a file source's read counter to show that pixels are read only
 * for textures that can glow. byName rekeys the id-keyed result by name, so each case compares
 * against a readable table.
 */
#include "RADIdu/Formats/FormatRegistry.h"
#include "RADIdu/Games/HalfLifeProfile.h"
#include "RADIdu/Games/QuakeProfile.h"
#include "RADIdu/Validation/TextureStatistics.h"
#include "RADIdu/Validation/Validator.h"
#include "TempFolder.h"
#include "WADFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace radidu;
using K = Issue::Kind;
using Issues = std::vector<Issue>;

namespace {

// Shared at namespace scope because the Case structs below hold references to a GameProfile, which
// must outlive every case.
const QuakeProfile quake;
const HalfLifeProfile halfLife;

// Facts of a texture lump: a fresh UUID, a size of 64 × 64 unless given, and no stored type unless
// given. Stored types such as 0x43 appear in the cases only as the value the issue echoes back.
LumpFacts textureFacts(const std::string& name, std::int64_t width = 64, std::int64_t height = 64,
                       std::optional<std::uint8_t> storedType = std::nullopt) {
    return LumpFacts{UUID(), name, TextureSize{width, height}, storedType, std::nullopt};
}

// Facts without a size, which the validator treats as a lump whose name alone is checked, as the
// "opaque lump: names only" case shows.
LumpFacts opaqueFacts(const std::string& name) {
    return LumpFacts{UUID(), name, std::nullopt, std::nullopt, std::nullopt};
}

// A one-level texture of `fill`, with `glowing` pixels of index 240 at the start.
Lump textureLump(const std::string& name, std::int64_t width, std::int64_t height, std::uint8_t fill = 0,
                 std::size_t glowing = 0) {
    // glowing must not exceed width × height, since the fill below writes that many leading
    // pixels.
    IndexedImage::Bytes pixels(static_cast<std::size_t>(width * height), fill);
    std::fill(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(glowing), std::uint8_t{240});
    return Lump(name, MipTexture({IndexedImage(width, height, std::move(pixels))}));
}

Lump opaqueLump(const std::string& name) {
    // An opaque payload of 768 bytes, all 240, so this lump holds index 240 and must still never
    // get a fullbright issue.
    return Lump(UUID(), name, LumpPayload::opaque(0x40, IndexedImage::Bytes(768, 240)));
}

// Builds one Issue per kind, in the given order, which is the order the validator must return them
// in.
Issues issues(std::initializer_list<K> kinds) {
    Issues out;
    for (const auto& kind : kinds)
        out.emplace_back(kind);
    return out;
}

// The map keyed by lump name instead of id, for comparing with a table.
std::map<std::string, Issues> byName(const Validator::IssueMap& found, const std::vector<LumpFacts>& facts) {
    // Only lumps the validator reported appear in the result. If two facts share a name, both
    // write the same key.
    std::map<std::string, Issues> out;
    for (const auto& entry : facts)
        if (const auto it = found.find(entry.id); it != found.end()) out[entry.name] = it->second;
    return out;
}

std::vector<LumpFacts> factsOf(const TextureContainer& container) {
    std::vector<LumpFacts> facts;
    for (const auto& lump : container.lumps)
        facts.push_back(lump.facts());
    return facts;
}

// True when any lump's list holds a FullbrightPixels issue.
bool hasFullbright(const Validator::IssueMap& found) {
    for (const auto& [id, list] : found)
        for (const auto& issue : list)
            if (issue.kind.as<K::FullbrightPixels>()) return true;
    return false;
}

} // namespace

// Each case validates one lump's facts on its own, with isDuplicate supplied by the case rather
// than found by comparing names.
TEST(Validator, IssuesOfOneLumpFromItsFacts) {
    struct Case {
        std::string what;
        const GameProfile& profile;
        LumpFacts facts;
        bool isDuplicate;
        Issues expected;
    };
    // The expected lists show the ordering rule: name and type problems, then size, then
    // duplicates, then animation issues, with an error such as sizeNotMultiple ahead of a warning
    // such as unexpectedSize. Sky size rules apply only to the Quake profile, and "SKY1" shows sky
    // names match regardless of letter case.
    const Case cases[] = {
        {"plain", quake, textureFacts("wall"), false, {}},
        {"not a multiple", quake, textureFacts("wall", 24, 16), false,
         issues({K::sizeNotMultiple(24, 16, 16)})},
        {"small sky", quake, textureFacts("sky1", 128, 128), false,
         issues({K::unexpectedSize(128, 128, 256, 128)})},
        {"sky of its size", quake, textureFacts("SKY1", 256, 128), false, {}},
        {"skies have any size in Half-Life", halfLife, textureFacts("sky1", 128, 128), false, {}},
        {"errors before warnings", quake, textureFacts("sky1", 24, 128), false,
         issues({K::sizeNotMultiple(24, 128, 16), K::unexpectedSize(24, 128, 256, 128)})},
        {"tolerated type", quake, textureFacts("wall", 64, 64, 0x43), false,
         issues({K::wrongLumpType(0x43)})},
        {"no frame", quake, textureFacts("+xwater"), false, issues({K::invalidAnimationName("+")})},
        {"empty name", quake, textureFacts(""), false, issues({K::name(NameProblem::empty())})},
        {"long name", quake, textureFacts("abcdefghijklmnopq"), false,
         issues({K::name(NameProblem::tooLong(17, 15))})},
        {"space and accent", quake, textureFacts("wall \u00E9"), false,
         issues({K::name(NameProblem::invalidCharacters())})},
        {"duplicate keeps its spelling", quake, textureFacts("WALL"), true,
         issues({K::duplicateName("WALL")})},
        {"all at once, stably by severity", quake, textureFacts("+x wall", 24, 16, 0x43), true,
         issues({K::name(NameProblem::invalidCharacters()), K::wrongLumpType(0x43),
                 K::sizeNotMultiple(24, 16, 16), K::duplicateName("+x wall"), K::invalidAnimationName("+")})},
        {"opaque lump: names only", quake, opaqueFacts("+x palette"), true,
         issues({K::name(NameProblem::invalidCharacters()), K::duplicateName("+x palette")})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Validator(c.profile).validate(c.facts, c.isDuplicate), c.expected) << c.what;
}

// "WALL" and "wall" clash and "Wall2" does not. "СТЕНА" and "стена" clash only under full
// lower-casing, and they also carry invalidCharacters. The opaque "PALETTE" clashes with the
// texture "palette".
TEST(Validator, DuplicatesCompareByFullLowerCasingOverEveryLump) {
    const std::vector<LumpFacts> facts{
        textureFacts("WALL"),   textureFacts("wall"),    textureFacts("Wall2"),
        textureFacts("СТЕНА"),  textureFacts("стена"),   // Cyrillic: lower-cased by the full rules
        opaqueFacts("PALETTE"), textureFacts("palette"), // opaque lumps count too
    };
    const auto found = byName(Validator(quake).attentionIssues(facts), facts);
    const auto invalid = K::name(NameProblem::invalidCharacters());
    const std::map<std::string, Issues> expected{
        {"WALL", issues({K::duplicateName("WALL")})},
        {"wall", issues({K::duplicateName("wall")})},
        {"СТЕНА", issues({invalid, K::duplicateName("СТЕНА")})},
        {"стена", issues({invalid, K::duplicateName("стена")})},
        {"PALETTE", issues({K::duplicateName("PALETTE")})},
        {"palette", issues({K::duplicateName("palette")})},
    };
    EXPECT_EQ(found, expected);
}

// Each case lists a set's frames at height 64, each 64 wide unless given, and maps the lumps
// expected to carry issues to their issues. Lumps without issues are absent from the map.
TEST(Validator, AnimationSets) {
    struct Frame {
        std::string name;
        std::int64_t width = 64;
    };
    struct Case {
        std::string what;
        const GameProfile& profile;
        std::vector<Frame> frames;
        std::map<std::string, Issues> expected;
    };
    // Each frame reports what its set lacks. Frames named by letters form a second series, so
    // "+alava" and "+clava" miss "+blava" while "+0lava" reports nothing. In Quake, "+0Lava" and
    // "+1lava" fall into different sets, so only "+1lava" misses its frame 0, while both report
    // the case clash. Frame sizes are compared with the set's first frame.
    const Case cases[] = {
        {"all frames present", quake, {{"+0lava"}, {"+1lava"}, {"+2lava"}}, {}},
        {"a gap",
         quake,
         {{"+0lava"}, {"+2lava"}},
         {{"+0lava", issues({K::animationFramesMissing({"+1lava"})})},
          {"+2lava", issues({K::animationFramesMissing({"+1lava"})})}}},
        {"alternate frames",
         quake,
         {{"+0lava"}, {"+alava"}, {"+clava"}},
         {{"+alava", issues({K::animationFramesMissing({"+blava"})})},
          {"+clava", issues({K::animationFramesMissing({"+blava"})})}}},
        {"past the frame limit",
         quake,
         {{"+10lava"}},
         {{"+10lava", issues({K::animationFrameLimit(10, "lava")})}}},
        {"letter case",
         quake,
         {{"+0Lava"}, {"+1lava"}},
         {{"+0Lava", issues({K::animationNameCase({"+0Lava", "+1lava"})})},
          {"+1lava",
           issues({K::animationFramesMissing({"+0lava"}), K::animationNameCase({"+1lava", "+0Lava"})})}}},
        {"Half-Life folds letter case", halfLife, {{"+0Lava"}, {"+1lava"}}, {}},
        {"random tiles missing",
         halfLife,
         {{"-0tile"}, {"-2tile"}},
         {{"-0tile", issues({K::animationFramesMissing({"-1tile"})})},
          {"-2tile", issues({K::animationFramesMissing({"-1tile"})})}}},
        {"animation joins random tiles",
         halfLife,
         {{"+0Rock"}, {"+1rock"}, {"-0ROCK"}},
         {{"+0Rock", issues({K::animationJoinsRandomTiles({"+0Rock", "-0ROCK"})})},
          {"+1rock", issues({K::animationJoinsRandomTiles({"+1rock", "-0ROCK"})})},
          {"-0ROCK", issues({K::animationJoinsRandomTiles({"-0ROCK", "+0Rock"})})}}},
        {"frame sizes against the first frame",
         quake,
         {{"+0slime"}, {"+1slime"}, {"+2slime", 32}},
         {{"+2slime", issues({K::animationFrameSize(32, 64, "+0slime", 64, 64)})}}},
    };
    for (const auto& c : cases) {
        std::vector<LumpFacts> facts;
        for (const auto& frame : c.frames)
            facts.push_back(textureFacts(frame.name, frame.width, 64));
        EXPECT_EQ(byName(Validator(c.profile).attentionIssues(facts), facts), c.expected) << c.what;
    }
}

// Thousands of lumps are checked in runs on several threads: clashes and sets that span runs are found as
// in a small WAD, and a lump's own issues meet its animation issues in severity order.
TEST(Validator, ThousandsOfLumpsAreCheckedAsAFewAre) {
    // 3000 plain names, with a few planted far apart: a clash between entries 5 and 2900, and a
    // lava set split between 1000 and 2999.
    std::vector<LumpFacts> facts;
    for (int i = 0; i < 3000; ++i)
        facts.push_back(textureFacts("tex" + std::to_string(i)));
    facts[5] = textureFacts("Clash");
    facts[2900] = textureFacts("CLASH");
    facts[1000] = textureFacts("+0lava");
    // 64 × 40 gives "+2lava" an error of its own as well as its set's issues. The expected list
    // shows the merge: its own error comes first, then missing frames, then the size mismatch.
    facts[2999] = textureFacts("+2lava", 64, 40);
    facts[1500] = textureFacts("bad name");
    const auto found = byName(Validator(quake).attentionIssues(facts), facts);
    const auto missing = K::animationFramesMissing({"+1lava"});
    const std::map<std::string, Issues> expected{
        {"Clash", issues({K::duplicateName("Clash")})},
        {"CLASH", issues({K::duplicateName("CLASH")})},
        {"+0lava", issues({missing})},
        {"+2lava",
         issues({K::sizeNotMultiple(64, 40, 16), missing, K::animationFrameSize(64, 40, "+0lava", 64, 64)})},
        {"bad name", issues({K::name(NameProblem::invalidCharacters())})},
    };
    EXPECT_EQ(found, expected);
    // The same lumps, by id in directory order, when only whether they need attention is asked; "+0lava"
    // has animation issues alone.
    EXPECT_EQ(Validator(quake).needingAttention(facts),
              (std::vector<UUID>{facts[5].id, facts[1000].id, facts[1500].id, facts[2900].id, facts[2999].id}));
    EXPECT_TRUE(Validator(quake).needingAttention({}).empty());
}

// The index is built over both frames, but only the second is validated. The missing frame is
// still reported on both lumps; with a default index nothing is found.
TEST(Validator, AnimationIssuesFollowTheIndexAndSkipUnknownLumps) {
    const std::vector<LumpFacts> facts{textureFacts("+0lava"), textureFacts("+2lava", 32, 64)};
    const AnimationIndex index(facts, quake);
    const Validator validator(quake);
    // Only the second frame is known: it names no reference it cannot see, but still misses frame 1.
    const auto found = validator.animationIssues(index, std::vector<LumpFacts>{facts[1]});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found.at(facts[0].id), issues({K::animationFramesMissing({"+1lava"})}));
    EXPECT_EQ(found.at(facts[1].id), issues({K::animationFramesMissing({"+1lava"})}));
    EXPECT_TRUE(validator.animationIssues(AnimationIndex(), facts).empty());
}

TEST(Validator, FullbrightPixelsOnlyForTexturesThatGlow) {
    // Lumps are wall 24 × 16 with 12 glowing pixels, its duplicate WALL, a liquid and a sky filled
    // with 240, a grate filled with 255 and 3 glowing pixels, a lump with one glowing pixel, and
    // an opaque lump.
    TextureContainer container({textureLump("wall", 24, 16, 0, 12), textureLump("WALL", 16, 16),
                                textureLump("*lava", 16, 16, 240), textureLump("sky1", 256, 128, 240),
                                textureLump("{grate", 16, 16, 255, 3), textureLump("glow", 16, 16, 0, 1),
                                opaqueLump("palette")},
                               "wad2", "quake");
    const auto& lumps = container.lumps;
    const Validator validator(quake);
    // validate on a container also counts fullbright pixels, and each count goes after every error
    // and warning of the lump.
    const auto found = validator.validate(container);
    // After every error and warning of the lump.
    EXPECT_EQ(found.at(lumps[0].id()),
              issues({K::sizeNotMultiple(24, 16, 16), K::duplicateName("wall"), K::fullbrightPixels(12)}));
    EXPECT_EQ(found.at(lumps[1].id()), issues({K::duplicateName("WALL")}));
    // The liquid and the sky are filled entirely with index 240 yet get no issue, so those
    // surfaces are not counted.
    EXPECT_FALSE(found.contains(lumps[2].id()));
    EXPECT_FALSE(found.contains(lumps[3].id()));
    EXPECT_EQ(found.at(lumps[4].id()), issues({K::fullbrightPixels(3)})); // index 255 is see-through here
    EXPECT_EQ(found.at(lumps[5].id()), issues({K::fullbrightPixels(1)}));
    EXPECT_FALSE(found.contains(lumps[6].id()));
    // Only wall, WALL, the grate and glow carry issues.
    EXPECT_EQ(found.size(), 4u);

    // Facts carry no pixels, so attentionIssues never reports fullbrights. The single-lump
    // validate takes the duplicate flag from its caller, and the Half-Life profile reports none at
    // all.
    EXPECT_FALSE(hasFullbright(validator.attentionIssues(factsOf(container))));
    EXPECT_EQ(validator.validate(lumps[0], true), found.at(lumps[0].id()));
    EXPECT_EQ(validator.validate(lumps[5], false), issues({K::fullbrightPixels(1)}));
    EXPECT_EQ(validator.fullbrightIssue(lumps[2]), std::nullopt);
    EXPECT_EQ(validator.fullbrightIssue(lumps[6]), std::nullopt);
    EXPECT_FALSE(hasFullbright(Validator(halfLife).validate(container)));
}

TEST(Validator, NothingToCheckGivesAnEmptyMap) {
    const Validator validator(quake);
    EXPECT_TRUE(validator.validate(TextureContainer()).empty());
    EXPECT_TRUE(validator.attentionIssues({}).empty());
}

TEST(Validator, ReadsPixelsOnlyToCountFullbrightsOfTexturesThatGlow) {
    using namespace radidu::testing;
    // Every pixel pattern of the fixture holds fullbright indices.
    std::vector<RawEntry> entries;
    // Five mip lumps of 16 × 16, except sky1 at 256 × 128 and "+1lava" at 32 wide, built by the
    // fixture into a WAD2 file.
    for (const auto& [name, width] : {std::pair<std::string, std::uint32_t>{"wall", 16},
                                      {"*water", 16},
                                      {"sky1", 256},
                                      {"+0lava", 16},
                                      {"+1lava", 32}}) {
        RawEntry entry;
        entry.name = nameField(name);
        entry.data = mipLump(name, width, name == "sky1" ? 128 : 16);
        entries.push_back(std::move(entry));
    }
    const auto bytes = wadFile("WAD2", entries);
    TempFolder folder;
    writeFile(folder / "textures.wad", bytes);
    const TextureContainer container = FormatRegistry::standard().read(bytes);
    ASSERT_EQ(container.lumps.size(), 5u);
    const auto sources = container.lumps[0].fileSources();
    ASSERT_EQ(sources.size(), 1u);
    const auto& source = sources.front();
    // Binds the first lump's source to the file written on disk, so reading pixels goes through
    // it. The three reads counted below show that the frames' pixels are read through this same
    // source.
    ASSERT_TRUE(source->bind(folder / "textures.wad", /*cloning*/ false));

    const auto reads = [&] { return source->fileReadCount(); };
    // Reads are measured from here, so whatever binding or loading did before does not count.
    const std::int64_t start = reads();
    const Validator quakeValidator(quake);
    // Animation and size checks work from facts alone: the frame-size issue appears without a
    // single read.
    const auto attention = quakeValidator.attentionIssues(factsOf(container));
    EXPECT_EQ(attention.at(container.lumps[4].id()),
              issues({K::animationFrameSize(32, 16, "+0lava", 16, 16)}));
    EXPECT_EQ(reads(), start);

    // Half-Life has no fullbright range: nothing to count, nothing read.
    Validator(halfLife).validate(container);
    EXPECT_EQ(reads(), start);

    // One read of the first level of each glowing texture: wall and the two frames, not water or sky.
    const auto found = quakeValidator.validate(container);
    // Exactly three reads: wall, "+0lava" and "+1lava". The liquid and the sky are skipped.
    EXPECT_EQ(reads(), start + 3);
    ASSERT_TRUE(found.contains(container.lumps[0].id()));
    EXPECT_TRUE(found.at(container.lumps[0].id()).back().kind.as<K::FullbrightPixels>());

    // Once the file changes under the source the texture cannot be read: no fullbright issue, no failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The file is overwritten with bytes of the same size, after which the source reports it is no
    // longer intact.
    writeFile(folder / "textures.wad", patternBytes(bytes.size()));
    ASSERT_FALSE(source->isIntact());
    // Unreadable pixels drop the fullbright count silently. The result is then just the
    // facts-based issues, and a texture's statistics are the default ones.
    const auto afterChange = quakeValidator.validate(container);
    EXPECT_FALSE(hasFullbright(afterChange));
    EXPECT_EQ(afterChange, attention);
    EXPECT_EQ(quakeValidator.fullbrightIssue(container.lumps[0]), std::nullopt);
    EXPECT_EQ(TextureStatistics(*container.lumps[0].mipTexture(), SurfaceKind::solid, quake),
              TextureStatistics());
}
