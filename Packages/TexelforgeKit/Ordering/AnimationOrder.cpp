/*
 * Builds a sort key for each lump from the game profile and orders lumps by those keys. key()
 * reads a mip texture's animation frame; when the profile has named frames, it maps the frame to
 * its intended one and names the group after frame 0 of the normal variant. Other lumps use their
 * own name as the group and have no frame. precedes() and the comparator in order() rank alike:
 * group, then frameless before framed, then variant and index, then name. order() looks each rank
 * up once, sorted() gathers lumps by the resulting positions, and groupNames() builds groups in
 * parallel.
 */
#include "TexelforgeKit/Ordering/AnimationOrder.h"

#include "RADIdu/Concurrency/ParallelLoop.h"
#include "RADIdu/Games/NamedFrameAnimations.h"

#include <algorithm>
#include <numeric>

namespace texelforgekit {

using radidu::AnimationFrame;

AnimationOrder::Key AnimationOrder::key(const radidu::Lump& lump, const radidu::GameProfile& profile) {
    // Group and name both start as the lump's name, so a lump that is not a frame forms a group of
    // its own.
    Key result{lump.name(), std::nullopt, lump.name()};
    if (!lump.payload().isMipTexture()) return result;
    auto frame = profile.animationFrame(lump.facts());
    if (!frame) return result;
    if (const auto* named = profile.namedFrames()) {
        // The intended frame replaces the one read from the facts before the group is named from
        // it.
        if (auto intended = named->intendedFrame(*frame)) frame = std::move(intended);
        result.group =
            named->animationFrameName(frame->base, AnimationFrame::Variant::normal, 0, frame->cycle);
    } else {
        result.group = frame->base;
    }
    // Only the alternate variant ranks 1; every other variant sorts with the normal frames.
    result.frame = Key::Frame{frame->variant == AnimationFrame::Variant::alternate ? 1 : 0, frame->index};
    return result;
}

bool AnimationOrder::Key::precedes(const Key& other, const NameRanks& ranks) const {
    const auto groups = ranks.compare(group, other.group);
    if (groups != 0) return groups < 0;
    // Within one group, a frameless key comes before any framed one.
    if (frame.has_value() != other.frame.has_value()) return !frame.has_value();
    // Equal frames fall through to the name comparison.
    if (frame && *frame != *other.frame) {
        if (frame->variant != other.frame->variant) return frame->variant < other.frame->variant;
        return frame->index < other.frame->index;
    }
    return ranks.compare(name, other.name) < 0;
}

std::vector<radidu::Lump> AnimationOrder::sorted(const std::vector<radidu::Lump>& lumps,
                                                 const radidu::GameProfile& profile, const NameRanks& ranks) {
    std::vector<Key> keys;
    keys.reserve(lumps.size());
    for (const auto& lump : lumps)
        keys.push_back(key(lump, profile));
    std::vector<radidu::Lump> result;
    result.reserve(lumps.size());
    for (const std::size_t at : order(keys, ranks))
        result.push_back(lumps[at]);
    return result;
}

std::vector<std::size_t> AnimationOrder::order(const std::vector<Key>& keys, const NameRanks& ranks) {
    struct Ranked {
        std::optional<std::int64_t> group, name;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(keys.size());
    // A name missing from ranks gets none here, and compareNames then falls back to ranks.compare
    // for it.
    for (const auto& key : keys) ranked.push_back({ranks.rank(key.group), ranks.rank(key.name)});
    // Integers where both names are ranked, the same comparison as `precedes` otherwise.
    const auto compareNames = [&](const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b,
                                  const std::string& x, const std::string& y) {
        return a && b ? *a <=> *b : ranks.compare(x, y);
    };
    std::vector<std::size_t> positions(keys.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    // Sorting positions rather than keys lets sorted() gather lumps, and stable_sort keeps keys
    // that compare equal in input order.
    std::stable_sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) {
        const Key& x = keys[a];
        const Key& y = keys[b];
        const auto groups = compareNames(ranked[a].group, ranked[b].group, x.group, y.group);
        if (groups != 0) return groups < 0;
        if (x.frame.has_value() != y.frame.has_value()) return !x.frame.has_value();
        if (x.frame && *x.frame != *y.frame) {
            if (x.frame->variant != y.frame->variant) return x.frame->variant < y.frame->variant;
            return x.frame->index < y.frame->index;
        }
        return compareNames(ranked[a].name, ranked[b].name, x.name, y.name) < 0;
    });
    return positions;
}

std::vector<radidu::Lump> AnimationOrder::sorted(const std::vector<radidu::Lump>& lumps,
                                                 const radidu::GameProfile& profile) {
    return sorted(lumps, profile, NameRanks());
}

std::vector<std::string> AnimationOrder::groupNames(const std::vector<radidu::Lump>& lumps,
                                                    const radidu::GameProfile& profile) {
    // Each lump's key stands alone: a large WAD's are made on all cores.
    constexpr std::size_t lumpsPerTask = 512;
    std::vector<std::string> result(lumps.size());
    const auto makeGroups = [&](std::size_t task) {
        // Task t covers lumps t × 512 up to (t + 1) × 512, cut at the end; each task writes only
        // its own slots of result.
        const std::size_t end = std::min(lumps.size(), (task + 1) * lumpsPerTask);
        for (std::size_t i = task * lumpsPerTask; i < end; ++i)
            result[i] = key(lumps[i], profile).group;
    };
    // Rounded up: 1030 lumps make 3 tasks, the last covering 1024 to 1029. No lumps make 0 tasks,
    // and nothing runs.
    const std::size_t tasks = (lumps.size() + lumpsPerTask - 1) / lumpsPerTask;
    if (tasks > 1)
        radidu::parallelFor(tasks, makeGroups);
    else if (tasks == 1)
        makeGroups(0);
    return result;
}

} // namespace texelforgekit
