#pragma once
// The name order that keeps the frames of an animation (and of a random-tile set) together: each lump
// sorts by its animation group (the name frame 0 of the normal variant would have), then normal frames
// before alternate ones by index, then by name. Pure functions, usable from any thread. Throws nothing.

#include "TexelforgeKit/Ordering/NameRanks.h"

#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Model/Lump.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace texelforgekit {

class AnimationOrder {
public:
    AnimationOrder() = delete;

    struct Key {
        struct Frame {
            std::int64_t variant = 0; // 0 normal, 1 alternate
            std::int64_t index = 0;
            bool operator==(const Frame&) const = default;
        };

        // For a frame, the name of frame 0 of the normal variant of its animation; else the lump's name.
        std::string group;
        std::optional<Frame> frame;
        std::string name;

        bool precedes(const Key& other, const NameRanks& ranks) const;
        bool operator==(const Key&) const = default;
    };

    static Key key(const radidu::Lump& lump, const radidu::GameProfile& profile);
    // The positions of the keys in animation order (stable): ranks are looked up once per key, so a sort
    // of many lumps compares integers.
    static std::vector<std::size_t> order(const std::vector<Key>& keys, const NameRanks& ranks);
    // The lumps in animation order, names compared by the ranks (or, without them, by the file manager's
    // order); lumps with equal keys keep their order.
    static std::vector<radidu::Lump> sorted(const std::vector<radidu::Lump>& lumps,
                                            const radidu::GameProfile& profile, const NameRanks& ranks);
    static std::vector<radidu::Lump> sorted(const std::vector<radidu::Lump>& lumps,
                                            const radidu::GameProfile& profile);
    // Each lump's group, in the lumps' order: ranked together with the names, they make sorting cheap.
    static std::vector<std::string> groupNames(const std::vector<radidu::Lump>& lumps,
                                               const radidu::GameProfile& profile);
};

} // namespace texelforgekit
