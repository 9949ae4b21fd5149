#pragma once
// A game's rules for texture names: checking a name, making a valid name from any text, and numbering a
// name that is taken while its game marker (+0, {, *, sky ...) stays in front. Lengths count characters
// (grapheme clusters). Throws nothing.

#include "RADIdu/Games/NameProblem.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace radidu {

class GameProfile;

class NameRules {
public:
    using PrefixFunction = std::function<std::string(const std::string&)>;

    NameRules(std::int64_t maxLength, PrefixFunction prefixOf);
    // The profile's name length and semantic prefix; keeps a copy of the profile.
    explicit NameRules(const GameProfile& profile);

    std::int64_t maxLength() const { return maxLength_; }
    const PrefixFunction& prefixOf() const { return prefixOf_; }

    // One scalar from 33 to 126: printable ASCII without the space.
    static bool isAllowed(std::string_view character);

    // Empty, too long, invalid characters: in this order, each at most once.
    std::vector<NameProblem> problems(const std::string& name) const;
    bool isValid(const std::string& name) const { return problems(name).empty(); }
    // Lower case, each disallowed character as "_", cut to maxLength; "texture" when nothing is left.
    std::string sanitize(const std::string& text) const;
    // The name cut to maxLength, or else numbered "_1", "_2" ... after its shortened body, compared
    // ignoring case. When no room is left for the number, the cut name although it is taken.
    std::string uniqueName(const std::string& name, const std::unordered_set<std::string>& existing) const;

private:
    std::int64_t maxLength_;
    PrefixFunction prefixOf_;
};

} // namespace radidu
