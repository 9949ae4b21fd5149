/*
 * Checks lumps against a game profile and reports Issue lists. validate on facts runs the per-lump
 * checks that need no pixels. eachLumpsIssues runs those checks over a whole list in parallel
 * runs, after building a case-folded duplicate table, while one task derives animation issues from
 * an AnimationIndex of all the lumps. attentionIssues, attentionIssuesInOrder and needingAttention
 * merge those two results. The container overload adds fullbright counts, which read pixels. Every
 * list handed out is sorted by descending severity and sorted again after anything is appended.
 */
#include "RADIdu/Validation/Validator.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/NamedFrameAnimations.h"
#include "RADIdu/Games/UnicodeText.h"
#include "RADIdu/Model/Precondition.h"
#include "RADIdu/Validation/TextureStatistics.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <string>

namespace radidu {

namespace {

// Sequences whose bases differ only in letter case (or, keyed by the exact base, not at all).
struct FoldedName {
    // Holds the lower-cased base in byFoldedName and the exact base in byExactBase; the cycle is
    // part of the key in both, so a timed and a random sequence never share a group.
    std::string base;
    AnimationFrame::Cycle cycle = AnimationFrame::Cycle::timed;
    bool operator==(const FoldedName&) const = default;
};

struct FoldedNameHash {
    std::size_t operator()(const FoldedName& key) const {
        // Mixes the base's hash with the cycle, so equal bases with different cycles usually land
        // in different buckets.
        return std::hash<std::string>{}(key.base) * 31 + static_cast<std::size_t>(key.cycle);
    }
};

using SequenceGroups = std::unordered_map<FoldedName, std::vector<std::size_t>, FoldedNameHash>;

// Errors first, then warnings, then info. The stable sort keeps issues of equal severity in the
// order the checks raised them.
void sortBySeverity(std::vector<Issue>& issues) {
    // A stable sort takes a buffer even for a single issue, and most lumps have one or none.
    if (issues.size() < 2) return;
    std::stable_sort(issues.begin(), issues.end(),
                     [](const Issue& a, const Issue& b) { return a.severity() > b.severity(); });
}

// One entry per lump in the same order, so index i names the same lump in both vectors; later code
// relies on this.
std::vector<LumpFacts> factsOf(const std::vector<Lump>& lumps) {
    std::vector<LumpFacts> facts;
    facts.reserve(lumps.size());
    for (const auto& lump : lumps)
        facts.push_back(lump.facts());
    return facts;
}

// Any cycle other than timed maps to timed.
AnimationFrame::Cycle otherCycle(AnimationFrame::Cycle cycle) {
    return cycle == AnimationFrame::Cycle::timed ? AnimationFrame::Cycle::random
                                                 : AnimationFrame::Cycle::timed;
}

} // namespace

// The comma expression runs the precondition before profile is moved. nameRules_ reads profile_,
// so profile_ must stay declared before nameRules_ for the initialisation order to hold.
Validator::Validator(std::shared_ptr<const GameProfile> profile)
    : profile_((precondition(profile != nullptr, "a validator needs a game profile"), std::move(profile))),
      nameRules_(profile_->nameRules()) {}

// Keeps what clone returns, not the reference passed in.
Validator::Validator(const GameProfile& profile) : Validator(profile.clone()) {}

// Uses only the facts, never pixels. Each name problem becomes its own Name issue. Whether the
// lump is a duplicate comes from the caller.
std::vector<Issue> Validator::validate(const LumpFacts& facts, bool isDuplicate) const {
    std::vector<Issue> issues;
    for (auto& problem : nameRules_.problems(facts.name))
        issues.emplace_back(Issue::Kind::name(std::move(problem)));
    if (isDuplicate) issues.emplace_back(Issue::Kind::duplicateName(facts.name));

    // Only mip textures have a size, a type of their own and frames.
    if (const auto& size = facts.textureSize) {
        if (facts.storedTextureType)
            issues.emplace_back(Issue::Kind::wrongLumpType(*facts.storedTextureType));

        // The marker is the name's first character taken through UnicodeText, so a character of
        // several bytes stays whole.
        if (const auto* named = profile_->namedFrames(); named && named->isInvalidAnimationName(facts.name))
            issues.emplace_back(
                Issue::Kind::invalidAnimationName(std::string(UnicodeText::prefix(facts.name, 1))));

        const std::int64_t multiple = profile_->sizeMultiple();
        // A multiple of 0 or less turns the check off. Example: 24 by 16 with a multiple of 16
        // leaves 24 % 16 = 8, so one issue reports all three numbers.
        if (multiple > 0 && (size->width % multiple != 0 || size->height % multiple != 0))
            issues.emplace_back(Issue::Kind::sizeNotMultiple(size->width, size->height, multiple));

        // No expected size for the classified kind means any size passes.
        const auto expected = profile_->expectedSize(profile_->classify(facts));
        if (expected && *expected != *size)
            issues.emplace_back(
                Issue::Kind::unexpectedSize(size->width, size->height, expected->width, expected->height));
    }
    sortBySeverity(issues);
    return issues;
}

// Returns 0 both when nothing glows and when the level holds no fullbright pixels.
std::int64_t Validator::fullbrightPixelCount(const MipTexture& texture, SurfaceKind kind) const {
    // Without a fullbright range no index glows, so the pixels need not be read.
    if (!profile_->fullbrightsGlow(kind) || !profile_->fullbrightRange()) return 0;
    return TextureStatistics(texture, kind, *profile_).fullbrightPixelCount;
}

// Lumps that are not mip textures, and textures without fullbright pixels, get no fullbright
// issue.
std::optional<Issue> Validator::fullbrightIssue(const Lump& lump) const {
    const MipTexture* texture = lump.mipTexture();
    if (!texture) return std::nullopt;
    const std::int64_t count = fullbrightPixelCount(*texture, profile_->classify(lump.facts()));
    if (count < 1) return std::nullopt;
    return Issue(Issue::Kind::fullbrightPixels(count));
}

// Reads pixels for one lump. The fullbright issue is appended after the sorted facts issues, and
// the list is sorted again.
std::vector<Issue> Validator::validate(const Lump& lump, bool isDuplicate) const {
    auto issues = validate(lump.facts(), isDuplicate);
    if (auto fullbright = fullbrightIssue(lump)) issues.push_back(std::move(*fullbright));
    sortBySeverity(issues);
    return issues;
}

// found is called from pool threads, once for each index, with different indices at the same time.
// A callback must therefore touch only state for index i. animation is written only by task 0.
void Validator::eachLumpsIssues(const std::vector<LumpFacts>& facts,
                                const std::function<void(std::size_t, std::vector<Issue>)>& found,
                                IssueMap& animation) const {
    // Each lump's own checks are independent: a large WAD spreads them over the pool, a run of lumps at a
    // time, while the first index looks at the animations, which need every lump.
    constexpr std::size_t run = 128;
    // Rounds up. Example: 300 lumps make 3 runs, covering 0–127, 128–255 and 256–299.
    const std::size_t runs = (facts.size() + run - 1) / run;

    // Every lump counts for duplicates, opaque ones too. Names are told apart in a flat table of first
    // occurrences keyed by the lower-cased name's hash: thousands of names without an allocation each.
    std::vector<std::string> lowerNames(facts.size());
    std::vector<std::size_t> hashes(facts.size());
    parallelForRuns(facts.size(), run, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            lowerNames[i] = UnicodeText::lowercased(facts[i].name);
            hashes[i] = std::hash<std::string>{}(lowerNames[i]);
        }
    });
    constexpr auto none = std::numeric_limits<std::size_t>::max();
    // A power of two at least twice the lump count keeps the table at most half full and lets a
    // mask replace the modulo. Example: 100 lumps give 200, rounded up to 256 slots; there are
    // never fewer than 16.
    std::vector<std::size_t> table(std::bit_ceil(std::max<std::size_t>(16, 2 * facts.size())), none);
    const std::size_t mask = table.size() - 1;
    std::vector<std::size_t> firstOf(facts.size());
    std::vector<std::int64_t> counts(facts.size(), 0);
    for (std::size_t i = 0; i < facts.size(); ++i) {
        std::size_t slot = hashes[i] & mask;
        // Linear probing. The cheap hash comparison runs before the string comparison, and the
        // probe stops at an empty slot or at an equal lower-cased name.
        while (table[slot] != none &&
               (hashes[table[slot]] != hashes[i] || lowerNames[table[slot]] != lowerNames[i]))
            slot = (slot + 1) & mask;
        // Only the first occurrence of a name claims a slot; later copies find that slot and take
        // its index.
        if (table[slot] == none) table[slot] = i;
        firstOf[i] = table[slot];
        // Counts gather at the first occurrence. Every member of a group of two or more, the first
        // included, is then reported as a duplicate.
        ++counts[firstOf[i]];
    }

    // There are runs + 1 tasks. Task 0 builds the animation issues while task r checks run r − 1,
    // so the whole-list work overlaps the per-lump work.
    parallelFor(runs + 1, [&](std::size_t r) {
        if (r == 0) {
            animation = animationIssues(AnimationIndex(facts, *profile_), facts);
            return;
        }
        for (std::size_t i = (r - 1) * run; i < std::min(facts.size(), r * run); ++i)
            found(i, validate(facts[i], counts[firstOf[i]] >= 2));
    });
}

// Only lumps with at least one issue appear. With insert_or_assign, a later lump with the same id
// replaces an earlier one's list.
Validator::IssueMap Validator::attentionIssues(const std::vector<LumpFacts>& facts) const {
    auto issues = attentionIssuesInOrder(facts);
    IssueMap result;
    for (std::size_t i = 0; i < facts.size(); ++i)
        if (!issues[i].empty()) result.insert_or_assign(facts[i].id, std::move(issues[i]));
    return result;
}

std::vector<std::vector<Issue>> Validator::attentionIssuesInOrder(const std::vector<LumpFacts>& facts) const {
    IssueMap animation;
    std::vector<std::vector<Issue>> issues(facts.size());
    eachLumpsIssues(
        facts, [&](std::size_t i, std::vector<Issue> lumpIssues) { issues[i] = std::move(lumpIssues); },
        animation);
    // Without animation issues, the per-lump lists are already sorted.
    if (animation.empty()) return issues;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        if (const auto found = animation.find(facts[i].id); found != animation.end()) {
            issues[i].insert(issues[i].end(), found->second.begin(), found->second.end());
            sortBySeverity(issues[i]);
        }
    }
    return issues;
}

std::vector<UUID> Validator::needingAttention(const std::vector<LumpFacts>& facts) const {
    const auto needs = [](const std::vector<Issue>& issues) {
        return std::any_of(issues.begin(), issues.end(), [](const Issue& issue) { return issue.needsAttention(); });
    };
    IssueMap animation;
    // Bytes, not bits: threads write flags side by side.
    std::vector<std::uint8_t> flags(facts.size(), 0);
    eachLumpsIssues(
        facts, [&](std::size_t i, std::vector<Issue> lumpIssues) { flags[i] = needs(lumpIssues) ? 1 : 0; },
        animation);
    std::vector<UUID> result;
    for (std::size_t i = 0; i < facts.size(); ++i) {
        // The animation map is consulted only for lumps their own issues did not already flag.
        if (!flags[i] && !animation.empty())
            if (const auto found = animation.find(facts[i].id); found != animation.end() && needs(found->second))
                flags[i] = 1;
        if (flags[i]) result.push_back(facts[i].id);
    }
    return result;
}

// Produces attention issues plus info issues for fullbright pixels. Candidates are gathered only
// when the profile has a fullbright range and the lump's kind glows. result[id] creates an entry
// for a lump that had no other issue.
Validator::IssueMap Validator::validate(const TextureContainer& container) const {
    const auto facts = factsOf(container.lumps);
    auto result = attentionIssues(facts);

    struct Candidate {
        std::size_t lump;
        SurfaceKind kind;
    };
    std::vector<Candidate> candidates;
    if (profile_->fullbrightRange()) {
        for (std::size_t i = 0; i < container.lumps.size(); ++i) {
            if (!container.lumps[i].mipTexture()) continue;
            const SurfaceKind kind = profile_->classify(facts[i]);
            if (profile_->fullbrightsGlow(kind)) candidates.push_back({i, kind});
        }
    }
    // Counting reads every pixel of the first level: spread it over the pool for a whole container.
    const auto counts = concurrentMap(candidates, 9, [&](const Candidate& candidate) {
        return fullbrightPixelCount(*container.lumps[candidate.lump].mipTexture(), candidate.kind);
    });
    // counts[c] belongs to candidates[c]; a count of 0 adds nothing.
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        if (counts[c] < 1) continue;
        auto& issues = result[container.lumps[candidates[c].lump].id()];
        issues.emplace_back(Issue::Kind::fullbrightPixels(counts[c]));
        sortBySeverity(issues);
    }
    return result;
}

// Converts the lumps to facts and defers to the facts overload.
Validator::IssueMap Validator::animationIssues(const AnimationIndex& index,
                                               const std::vector<Lump>& lumps) const {
    return animationIssues(index, factsOf(lumps));
}

Validator::IssueMap Validator::animationIssues(const AnimationIndex& index,
                                               const std::vector<LumpFacts>& facts) const {
    // Every issue here belongs to a sequence: a WAD without animations needs no table of its lumps.
    if (index.sequences().empty()) return {};
    std::unordered_map<UUID, const LumpFacts*> factsByID;
    factsByID.reserve(facts.size());
    // With insert_or_assign, the last facts with an id win; known returns null for ids absent from
    // facts.
    for (const auto& entry : facts)
        factsByID.insert_or_assign(entry.id, &entry);
    const auto known = [&](const UUID& id) -> const LumpFacts* {
        const auto found = factsByID.find(id);
        return found == factsByID.end() ? nullptr : found->second;
    };

    const auto* named = profile_->namedFrames();
    const bool linksIgnoringCase = named && named->linksFramesIgnoringCase();

    const auto& sequences = index.sequences();
    std::vector<std::string> lowerBases;
    lowerBases.reserve(sequences.size());
    SequenceGroups byFoldedName;
    SequenceGroups byExactBase;
    // lowerBases[s] stays parallel to sequences[s]. Each sequence index goes into one folded group
    // and one exact group.
    for (std::size_t s = 0; s < sequences.size(); ++s) {
        lowerBases.push_back(UnicodeText::lowercased(sequences[s].base));
        byFoldedName[{lowerBases.back(), sequences[s].cycle}].push_back(s);
        byExactBase[{sequences[s].base, sequences[s].cycle}].push_back(s);
    }
    const auto members = [](const SequenceGroups& groups,
                            const FoldedName& key) -> const std::vector<std::size_t>* {
        const auto found = groups.find(key);
        return found == groups.end() ? nullptr : &found->second;
    };

    IssueMap result;
    // Appends, so one lump can collect several issues from different sequences or checks.
    const auto raise = [&](const UUID& id, const Issue::Kind& kind) { result[id].emplace_back(kind); };

    for (std::size_t s = 0; s < sequences.size(); ++s) {
        const auto& sequence = sequences[s];
        const auto lumpIDs = sequence.lumpIDs();

        // Missing frames, or frames meant to go past the game's limit.
        if (named) {
            // Each variant is checked on its own. A variant past the game's frame limit gets one
            // frame-limit issue in place of the missing names. The issue lands on every present
            // frame, so a variant with no frames present raises nothing.
            for (const auto variant : sequence.variants()) {
                const auto& slots = sequence.frames(variant);
                std::vector<std::string> missing;
                for (std::size_t frame = 0; frame < slots.size(); ++frame)
                    if (!slots[frame])
                        missing.push_back(named->animationFrameName(
                            sequence.base, variant, static_cast<std::int64_t>(frame), sequence.cycle));
                if (missing.empty()) continue;
                const auto meant = named->animationBeyondFrameLimit(sequence.base);
                const auto kind = meant
                                      ? Issue::Kind::animationFrameLimit(named->maxAnimationFrames(), *meant)
                                      : Issue::Kind::animationFramesMissing(std::move(missing));
                for (const auto& slot : slots)
                    if (slot) raise(*slot, kind);
            }
        }

        // A timed animation and a random-tile set on one base: the first other-cycle sequence decides.
        // Exact bases are equal only if folded ones are, so folding covers both when case is ignored.
        const FoldedName other = linksIgnoringCase ? FoldedName{lowerBases[s], otherCycle(sequence.cycle)}
                                                   : FoldedName{sequence.base, otherCycle(sequence.cycle)};
        // Candidates are sequences of the other cycle on the same base, folded or exact. The first
        // candidate with any lump ids ends the search, even when its first lump is unknown and no
        // issue is raised.
        if (const auto* candidates = members(linksIgnoringCase ? byFoldedName : byExactBase, other)) {
            for (const std::size_t c : *candidates) {
                const auto candidateIDs = sequences[c].lumpIDs();
                if (candidateIDs.empty()) continue;
                if (const LumpFacts* first = known(candidateIDs.front())) {
                    for (const auto& id : lumpIDs) {
                        std::vector<std::string> names;
                        // The own name is left out when the lump's facts are unknown, so names may
                        // hold only the other set's first name.
                        if (const LumpFacts* own = known(id)) names.push_back(own->name);
                        names.push_back(first->name);
                        raise(id, Issue::Kind::animationJoinsRandomTiles(std::move(names)));
                    }
                }
                break;
            }
        }

        // Frames of one animation written in different letter case.
        if (const auto* group = members(byFoldedName, {lowerBases[s], sequence.cycle})) {
            bool hasSiblings = false;
            std::vector<std::string> siblingNames;
            for (const std::size_t g : *group) {
                if (sequences[g].base == sequence.base) continue;
                hasSiblings = true;
                for (const auto& id : sequences[g].lumpIDs())
                    if (const LumpFacts* sibling = known(id)) siblingNames.push_back(sibling->name);
            }
            if (hasSiblings) {
                for (const auto& id : lumpIDs) {
                    std::vector<std::string> names;
                    if (const LumpFacts* own = known(id)) names.push_back(own->name);
                    names.insert(names.end(), siblingNames.begin(), siblingNames.end());
                    raise(id, Issue::Kind::animationNameCase(std::move(names)));
                }
            }
        }

        // Every frame the size of the first.
        if (lumpIDs.empty()) continue;
        const LumpFacts* reference = known(lumpIDs.front());
        if (!reference || !reference->textureSize) continue;
        const TextureSize referenceSize = *reference->textureSize;
        for (std::size_t f = 1; f < lumpIDs.size(); ++f) {
            const LumpFacts* frame = known(lumpIDs[f]);
            if (!frame || !frame->textureSize || *frame->textureSize == referenceSize) continue;
            raise(lumpIDs[f], Issue::Kind::animationFrameSize(frame->textureSize->width,
                                                              frame->textureSize->height, reference->name,
                                                              referenceSize.width, referenceSize.height));
        }
    }
    return result;
}

} // namespace radidu
