#pragma once
// Checks the textures of a container against one game's rules and lists, per lump id, what the game or
// its tools would trip over: name problems, duplicate names, non-standard lump types, malformed animation
// names, sizes, fullbright pixels and the problems of animations. Holds only the game, never changes the
// container, and reads pixels only to count fullbright pixels. Every list is ordered errors first, then
// warnings, then information, keeping the order found within a severity. Throws nothing.

#include "RADIdu/Games/AnimationIndex.h"
#include "RADIdu/Games/NameRules.h"
#include "RADIdu/Games/SurfaceKind.h"
#include "RADIdu/Model/TextureContainer.h"
#include "RADIdu/Validation/Issue.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace radidu {

class GameProfile;

class Validator {
public:
    // Lumps without issues have no entry.
    using IssueMap = std::unordered_map<UUID, std::vector<Issue>>;

    explicit Validator(std::shared_ptr<const GameProfile> profile);
    // Keeps a copy of the profile.
    explicit Validator(const GameProfile& profile);

    const GameProfile& profile() const { return *profile_; }

    // Every issue of every lump, fullbright pixels included.
    IssueMap validate(const TextureContainer& container) const;
    // Every issue that facts alone show (all but fullbright pixels); decodes no pixel.
    IssueMap attentionIssues(const std::vector<LumpFacts>& facts) const;
    // The same by position: each lump's list in the order of `facts`, empty where it has none.
    std::vector<std::vector<Issue>> attentionIssuesInOrder(const std::vector<LumpFacts>& facts) const;
    // The ids of the lumps that attentionIssues gives an issue needing attention, in the order of `facts`;
    // keeps no issue, so that a directory of a million lumps costs no map of them.
    std::vector<UUID> needingAttention(const std::vector<LumpFacts>& facts) const;

    // The issues of one lump found from its facts, animation issues aside. `isDuplicate`: another lump of
    // the container has the same name ignoring letter case.
    std::vector<Issue> validate(const LumpFacts& facts, bool isDuplicate) const;
    // The same, plus the lump's fullbright issue.
    std::vector<Issue> validate(const Lump& lump, bool isDuplicate) const;
    // The fullbright pixels of a mip texture that may glow (not liquid, not sky); nothing when none.
    std::optional<Issue> fullbrightIssue(const Lump& lump) const;

    // The animation issues of the index's sequences; the index was built from the same lumps for the same
    // game.
    IssueMap animationIssues(const AnimationIndex& index, const std::vector<LumpFacts>& facts) const;
    IssueMap animationIssues(const AnimationIndex& index, const std::vector<Lump>& lumps) const;

private:
    // Each lump's own issues, handed to `found` (from any thread, each index once), and the animations'.
    void eachLumpsIssues(const std::vector<LumpFacts>& facts,
                         const std::function<void(std::size_t, std::vector<Issue>)>& found,
                         IssueMap& animation) const;
    // The fullbright pixel count of a texture of this kind; 0 without reading when the game or the kind
    // cannot glow.
    std::int64_t fullbrightPixelCount(const MipTexture& texture, SurfaceKind kind) const;

    std::shared_ptr<const GameProfile> profile_;
    NameRules nameRules_;
};

} // namespace radidu
