#pragma once
// The animation sequences (and Half-Life random-tile sets) of a container: for each base and cycle, which
// lump is which frame of each variant, with gaps where frames are missing. Built from names and sizes
// only; an immutable value once built. Throws nothing.

#include "RADIdu/Games/AnimationFrame.h"
#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/LumpFacts.h"
#include "RADIdu/Model/UUID.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace radidu {

class GameProfile;

class AnimationIndex {
public:
    struct Sequence {
        struct ID {
            std::string base;
            AnimationFrame::Cycle cycle = AnimationFrame::Cycle::timed;
            bool operator==(const ID&) const = default;
            std::size_t hashValue() const;
        };
        using Slots = std::vector<std::optional<UUID>>;

        std::string base; // as written in the first frame found
        AnimationFrame::Cycle cycle = AnimationFrame::Cycle::timed;
        Slots normal; // entry i: the lump that is frame i, or a gap
        Slots alternate;

        ID id() const { return {base, cycle}; }
        const Slots& frames(AnimationFrame::Variant variant) const {
            return variant == AnimationFrame::Variant::normal ? normal : alternate;
        }
        // normal, then alternate, each when it has frames.
        std::vector<AnimationFrame::Variant> variants() const;
        // The lumps of normal and then of alternate, without gaps.
        std::vector<UUID> lumpIDs() const;

        bool operator==(const Sequence&) const = default;
        std::size_t hashValue() const;
    };

    AnimationIndex() = default;
    AnimationIndex(const std::vector<Lump>& lumps, const GameProfile& profile);
    // Lumps without a texture size are skipped; a later lump of the same frame takes over its slot.
    AnimationIndex(const std::vector<LumpFacts>& facts, const GameProfile& profile);

    // In the order of each sequence's first frame among the lumps.
    const std::vector<Sequence>& sequences() const { return sequences_; }
    std::optional<AnimationFrame> frame(const UUID& id) const;
    // The sequence of the lump's frame (also for a lump whose slot a later lump took); null when the lump
    // is no frame of the index. Valid while the index lives.
    const Sequence* sequence(const UUID& containing) const;

    bool operator==(const AnimationIndex&) const = default;

private:
    struct Key {
        std::string base;
        AnimationFrame::Cycle cycle = AnimationFrame::Cycle::timed;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    std::vector<Sequence> sequences_;
    std::unordered_map<Key, std::size_t, KeyHash> sequenceIndex_;
    std::unordered_map<UUID, AnimationFrame> frames_;
    std::unordered_map<UUID, Key> keys_;
};

} // namespace radidu

template <> struct std::hash<radidu::AnimationIndex::Sequence> {
    std::size_t operator()(const radidu::AnimationIndex::Sequence& sequence) const {
        return sequence.hashValue();
    }
};
template <> struct std::hash<radidu::AnimationIndex::Sequence::ID> {
    std::size_t operator()(const radidu::AnimationIndex::Sequence::ID& id) const { return id.hashValue(); }
};
