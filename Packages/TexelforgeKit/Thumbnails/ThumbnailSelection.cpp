#include "TexelforgeKit/Thumbnails/ThumbnailSelection.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <unordered_map>

namespace texelforgekit {

using radidu::LumpFacts;
using radidu::SurfaceKind;

namespace {

struct Candidate {
    const LumpFacts* facts;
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
        return frame && frame->index == 0;
    }
    case SurfaceKind::sky:
    case SurfaceKind::other:
        return false;
    }
    return false;
}

// One of each kind first, then the remaining solid textures, then the rest, each in directory order.
void appendOrdered(const std::vector<Candidate>& bucket, std::vector<const LumpFacts*>& out) {
    std::vector<bool> taken(bucket.size(), false);
    constexpr std::array<TextureCategory, 4> firsts = {TextureCategory::solid, TextureCategory::liquid,
                                                       TextureCategory::animated,
                                                       TextureCategory::transparent};
    for (const TextureCategory category : firsts) {
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            if (bucket[i].category != category) continue;
            taken[i] = true;
            out.push_back(bucket[i].facts);
            break;
        }
    }
    for (std::size_t i = 0; i < bucket.size(); ++i) {
        if (taken[i] || bucket[i].category != TextureCategory::solid) continue;
        taken[i] = true;
        out.push_back(bucket[i].facts);
    }
    for (std::size_t i = 0; i < bucket.size(); ++i)
        if (!taken[i]) out.push_back(bucket[i].facts);
}

} // namespace

std::vector<LumpFacts> ThumbnailSelection::choose(const std::vector<LumpFacts>& facts,
                                                  const radidu::GameProfile& profile) {
    std::vector<Candidate> large, small, others;
    for (const auto& item : facts) {
        if (!item.textureSize) continue;
        const SurfaceKind kind = profile.classify(item);
        if (!isCandidate(item, kind, profile)) continue;
        const Candidate candidate{&item, TextureCategory(kind)};
        const auto [width, height] = *item.textureSize;
        if (width != height)
            others.push_back(candidate);
        else if (width >= largeSide)
            large.push_back(candidate);
        else
            small.push_back(candidate);
    }

    std::vector<const LumpFacts*> ordered;
    appendOrdered(large, ordered);
    appendOrdered(small, ordered);
    appendOrdered(others, ordered);

    const std::size_t count = ordered.size() >= static_cast<std::size_t>(gridCount)
                                  ? static_cast<std::size_t>(gridCount)
                                  : std::min<std::size_t>(ordered.size(), 1);
    std::vector<LumpFacts> chosen;
    chosen.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        chosen.push_back(*ordered[i]);
    return chosen;
}

std::vector<radidu::Lump> ThumbnailSelection::lumps(const radidu::TextureDirectory& directory,
                                                    const radidu::GameProfile& profile) {
    std::unordered_map<radidu::UUID, const radidu::TextureDirectory::Entry*> byID;
    for (const auto& entry : directory.entries)
        byID.try_emplace(entry.id(), &entry);
    std::vector<radidu::Lump> result;
    for (const auto& chosen : choose(directory.facts(), profile)) {
        const auto found = byID.find(chosen.id);
        if (found == byID.end() || !found->second->canDecode()) continue;
        std::optional<radidu::Lump> lump;
        try {
            lump = found->second->decode();
        } catch (const std::exception&) {
            // A texture that can no longer be read simply isn't shown.
            continue;
        }
        if (lump->mipTexture()) result.push_back(std::move(*lump));
    }
    return result;
}

std::vector<radidu::Lump> ThumbnailSelection::lumps(const std::vector<radidu::Lump>& lumps,
                                                    const radidu::GameProfile& profile) {
    std::unordered_map<radidu::UUID, const radidu::Lump*> byID;
    std::vector<LumpFacts> facts;
    facts.reserve(lumps.size());
    for (const auto& lump : lumps) {
        byID.try_emplace(lump.id(), &lump);
        facts.push_back(lump.facts());
    }
    std::vector<radidu::Lump> result;
    for (const auto& chosen : choose(facts, profile)) {
        const auto found = byID.find(chosen.id);
        if (found != byID.end() && found->second->mipTexture()) result.push_back(*found->second);
    }
    return result;
}

} // namespace texelforgekit
