/*
 * Builds the index of animation sequences from lump facts in one pass, then answers lookups from
 * the maps that pass filled. The constructor asks the game profile to read each texture as a
 * frame. It groups frames by base and cycle, lowercasing the base when the profile's named frames
 * link ignoring case, and puts each lump id in the slot of its index in the normal or alternate
 * list. Three maps tie the parts together: key to position in sequences_, lump id to frame, and
 * lump id to key. So sequence() goes from id to key to position.
 */
#include "RADIdu/Games/AnimationIndex.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/NamedFrameAnimations.h"
#include "RADIdu/Games/UnicodeText.h"
#include "RADIdu/Model/Precondition.h"

#include <span>

namespace radidu {

namespace {

void combine(Hasher& hasher, const std::string& text) {
    hasher.combine(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // The length ends the text, so ("ab", "c") and ("a", "bc") differ.
    hasher.combine(static_cast<std::int64_t>(text.size()));
}

// The slot count comes first, and each slot adds a 0 or 1 flag before its id's bytes, so a gap
// differs from a missing trailing slot: [id, gap] hashes count 2 and [id] count 1.
void combine(Hasher& hasher, const AnimationIndex::Sequence::Slots& slots) {
    hasher.combine(static_cast<std::int64_t>(slots.size()));
    for (const auto& slot : slots) {
        hasher.combine(slot ? 1 : 0);
        if (slot) hasher.combine(slot->bytes());
    }
}

// Keeps the lumps' order, which is the order sequences are first seen and so the order of
// sequences().
std::vector<LumpFacts> factsOf(const std::vector<Lump>& lumps) {
    std::vector<LumpFacts> facts;
    facts.reserve(lumps.size());
    for (const auto& lump : lumps)
        facts.push_back(lump.facts());
    return facts;
}

} // namespace

std::size_t AnimationIndex::Sequence::ID::hashValue() const {
    Hasher hasher;
    combine(hasher, base);
    hasher.combine(static_cast<std::int64_t>(cycle));
    return hasher.finalize();
}

// A non-empty list always holds at least one lump, since the constructor only grows a list to set
// a slot in it.
std::vector<AnimationFrame::Variant> AnimationIndex::Sequence::variants() const {
    std::vector<AnimationFrame::Variant> found;
    for (const auto variant : AnimationFrame::allVariants)
        if (!frames(variant).empty()) found.push_back(variant);
    return found;
}

// Gaps are dropped, so [a, gap, c] gives a and c, and a position in the result no longer tells the
// frame index.
std::vector<UUID> AnimationIndex::Sequence::lumpIDs() const {
    std::vector<UUID> ids;
    for (const auto* slots : {&normal, &alternate})
        for (const auto& slot : *slots)
            if (slot) ids.push_back(*slot);
    return ids;
}

std::size_t AnimationIndex::Sequence::hashValue() const {
    Hasher hasher;
    combine(hasher, base);
    hasher.combine(static_cast<std::int64_t>(cycle));
    combine(hasher, normal);
    combine(hasher, alternate);
    return hasher.finalize();
}

// Builds a Sequence::ID from the key, so a key hashes exactly as the ID with the same base and
// cycle.
std::size_t AnimationIndex::KeyHash::operator()(const Key& key) const {
    return Sequence::ID{key.base, key.cycle}.hashValue();
}

AnimationIndex::AnimationIndex(const std::vector<Lump>& lumps, const GameProfile& profile)
    : AnimationIndex(factsOf(lumps), profile) {}

AnimationIndex::AnimationIndex(const std::vector<LumpFacts>& facts, const GameProfile& profile) {
    const auto* named = profile.namedFrames();
    // Case is ignored only when the profile has named frames that say so; otherwise +0Lava and
    // +1lava fall into two sequences.
    const bool linksIgnoringCase = named && named->linksFramesIgnoringCase();
    for (const auto& lump : facts) {
        // Only textures can be frames; other lumps enter none of the maps.
        if (!lump.textureSize) continue;
        auto frame = profile.animationFrame(lump);
        if (!frame) continue;
        precondition(frame->index >= 0, "animation frames have no negative index");
        Key key{linksIgnoringCase ? UnicodeText::lowercased(frame->base) : frame->base, frame->cycle};
        const auto slot = static_cast<std::size_t>(frame->index);
        // For a repeated lump id, the last entry's key and frame win.
        keys_.insert_or_assign(lump.id, key);

        if (const auto existing = sequenceIndex_.find(key); existing != sequenceIndex_.end()) {
            Sequence& sequence = sequences_[existing->second];
            auto& slots =
                frame->variant == AnimationFrame::Variant::normal ? sequence.normal : sequence.alternate;
            // Grows only when the index lies past the end, filling with gaps: frames 0 then 3 give
            // [id0, gap, gap, id3].
            if (slots.size() < slot + 1) slots.resize(slot + 1);
            // A later lump of the same frame overwrites the slot, but the earlier lump keeps its
            // key, so sequence() still finds this sequence for it.
            slots[slot] = lump.id;
        } else {
            // The sequence keeps the base as this first frame writes it, even when the key is
            // lowercased.
            Sequence sequence{frame->base, frame->cycle, {}, {}};
            auto& slots =
                frame->variant == AnimationFrame::Variant::normal ? sequence.normal : sequence.alternate;
            slots.resize(slot + 1);
            slots[slot] = lump.id;
            // The position is taken before push_back, so it is the new sequence's index.
            sequenceIndex_.emplace(std::move(key), sequences_.size());
            sequences_.push_back(std::move(sequence));
        }
        // Moved only after the last use of the frame's base above.
        frames_.insert_or_assign(lump.id, std::move(*frame));
    }
}

std::optional<AnimationFrame> AnimationIndex::frame(const UUID& id) const {
    const auto found = frames_.find(id);
    if (found == frames_.end()) return std::nullopt;
    return found->second;
}

// Two lookups, from id to key and then from key to position; no method shown changes sequences_
// after construction, so the returned address stays put.
const AnimationIndex::Sequence* AnimationIndex::sequence(const UUID& containing) const {
    const auto key = keys_.find(containing);
    if (key == keys_.end()) return nullptr;
    const auto position = sequenceIndex_.find(key->second);
    return position == sequenceIndex_.end() ? nullptr : &sequences_[position->second];
}

} // namespace radidu
