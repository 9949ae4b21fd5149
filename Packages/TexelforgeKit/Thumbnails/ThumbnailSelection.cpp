/*
 * Picks the few textures a thumbnail shows and the order they are drawn in. chosen classifies
 * every lump on the profile and keeps the candidates. It buckets them into large squares, small
 * squares and non-squares, orders each bucket with appendOrdered and joins the buckets; the result
 * is cut to a full grid or to a single texture. choose returns the chosen facts. The two lumps
 * overloads turn the indices into lumps, each using the first lump of a repeated id, and keep only
 * lumps with a mip texture.
 */
#include "TexelforgeKit/Thumbnails/ThumbnailSelection.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include "RADIdu/Concurrency/ParallelLoop.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace texelforgekit {

using radidu::LumpFacts;
using radidu::SurfaceKind;

namespace {

struct Candidate {
    std::size_t index;
    TextureCategory category;
};

bool isCandidate(const LumpFacts& facts, SurfaceKind kind, const radidu::GameProfile& profile) {
    switch (kind) {
    case SurfaceKind::solid:
    case SurfaceKind::liquid:
    case SurfaceKind::transparent:
        return true;
    case SurfaceKind::animated:
    case SurfaceKind::alternateAnimated:
    case SurfaceKind::randomTiled: {
        const auto frame = profile.animationFrame(facts);
        // An animation counts only through its frame with index 0, so a sequence gives at most one
        // candidate.
        return frame && frame->index == 0;
    }
    case SurfaceKind::sky:
    case SurfaceKind::other:
        return false;
    }
    return false;
}

// One of each kind first, then the remaining solid textures, then the rest, each in directory order.
void appendOrdered(const std::vector<Candidate>& bucket, std::vector<std::size_t>& out) {
    // taken marks the entries already placed, so later passes skip them.
    std::vector<bool> taken(bucket.size(), false);
    constexpr std::array<TextureCategory, 4> firsts = {TextureCategory::solid, TextureCategory::liquid,
                                                       TextureCategory::animated,
                                                       TextureCategory::transparent};
    // Example: a bucket of liquid a, solid b, solid c and transparent d gives b, a, d from this
    // pass, then c from the next.
    for (const TextureCategory category : firsts) {
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            if (bucket[i].category != category) continue;
            taken[i] = true;
            out.push_back(bucket[i].index);
            break;
        }
    }
    for (std::size_t i = 0; i < bucket.size(); ++i) {
        if (taken[i] || bucket[i].category != TextureCategory::solid) continue;
        taken[i] = true;
        out.push_back(bucket[i].index);
    }
    for (std::size_t i = 0; i < bucket.size(); ++i)
        if (!taken[i]) out.push_back(bucket[i].index);
}

// The indices of the chosen among `count` lumps whose facts `factsAt` gives, in drawing order.
template <typename FactsAt>
std::vector<std::size_t> chosen(std::size_t count, const FactsAt& factsAt, const radidu::GameProfile& profile) {
    // Each texture is judged alone: a large directory's are judged on every core, a run at a time.
    std::vector<std::optional<SurfaceKind>> kinds(count);
    // The work runs in blocks of 512; each index writes only its own slot of kinds, so no two runs
    // share an element.
    radidu::parallelForRuns(count, 512, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const LumpFacts& item = factsAt(i);
            // A lump without a texture size is never a candidate.
            if (!item.textureSize) continue;
            const SurfaceKind kind = profile.classify(item);
            if (isCandidate(item, kind, profile)) kinds[i] = kind;
        }
    });
    std::vector<Candidate> large, small, others;
    for (std::size_t i = 0; i < count; ++i) {
        if (!kinds[i]) continue;
        const LumpFacts& item = factsAt(i);
        const Candidate candidate{i, TextureCategory(*kinds[i])};
        const auto [width, height] = *item.textureSize;
        // Any non-square texture goes to others whatever its size; squares are split on largeSide.
        if (width != height)
            others.push_back(candidate);
        else if (width >= ThumbnailSelection::largeSide)
            large.push_back(candidate);
        else
            small.push_back(candidate);
    }

    std::vector<std::size_t> ordered;
    appendOrdered(large, ordered);
    appendOrdered(small, ordered);
    appendOrdered(others, ordered);

    const auto grid = static_cast<std::size_t>(ThumbnailSelection::gridCount);
    // Enough candidates give exactly gridCount; fewer give one, or none when there are none, so a
    // partly filled grid is never chosen.
    ordered.resize(ordered.size() >= grid ? grid : std::min<std::size_t>(ordered.size(), 1));
    return ordered;
}

// The first index with the id of the one at `index`: where an id repeats, the first of it stands for all.
template <typename IDAt> std::size_t firstWithID(std::size_t index, const IDAt& idAt) {
    // Scans all earlier indices, so the cost grows with the index.
    for (std::size_t i = 0; i < index; ++i)
        if (idAt(i) == idAt(index)) return i;
    return index;
}

} // namespace

std::vector<LumpFacts> ThumbnailSelection::choose(const std::vector<LumpFacts>& facts,
                                                  const radidu::GameProfile& profile) {
    std::vector<LumpFacts> result;
    // The chosen facts are copied out in drawing order.
    for (const std::size_t i : chosen(facts.size(), [&](std::size_t at) -> const LumpFacts& { return facts[at]; },
                                      profile))
        result.push_back(facts[i]);
    return result;
}

// Each lump's facts are looked at where they are: a directory may list a million.
std::vector<radidu::Lump> ThumbnailSelection::lumps(const radidu::TextureDirectory& directory,
                                                    const radidu::GameProfile& profile) {
    const auto& entries = directory.entries;
    std::vector<radidu::Lump> result;
    for (const std::size_t i : chosen(
             entries.size(), [&](std::size_t at) -> const LumpFacts& { return entries[at].facts; }, profile)) {
        // The entry that is decoded is the first one with the chosen entry's id.
        const auto& entry = entries[firstWithID(i, [&](std::size_t at) -> const radidu::UUID& {
            return entries[at].id();
        })];
        // Entries that cannot be decoded are skipped, so fewer lumps than chosen indices may come
        // back.
        if (!entry.canDecode()) continue;
        std::optional<radidu::Lump> lump;
        try {
            lump = entry.decode();
        } catch (const std::exception&) {
            // A texture that can no longer be read simply isn't shown.
            continue;
        }
        // Only decoded lumps with a mip texture are kept.
        if (lump->mipTexture()) result.push_back(std::move(*lump));
    }
    return result;
}

std::vector<radidu::Lump> ThumbnailSelection::lumps(const std::vector<radidu::Lump>& lumps,
                                                    const radidu::GameProfile& profile) {
    // The facts are collected once up front, since chosen reads them through factsAt up to twice
    // per index.
    std::vector<LumpFacts> facts;
    facts.reserve(lumps.size());
    for (const auto& lump : lumps)
        facts.push_back(lump.facts());
    std::vector<radidu::Lump> result;
    for (const std::size_t i :
         chosen(facts.size(), [&](std::size_t at) -> const LumpFacts& { return facts[at]; }, profile)) {
        const auto& lump = lumps[firstWithID(i, [&](std::size_t at) -> const radidu::UUID& { return lumps[at].id(); })];
        if (lump.mipTexture()) result.push_back(lump);
    }
    return result;
}

} // namespace texelforgekit
