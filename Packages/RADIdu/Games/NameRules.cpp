/*
 * Implements hashing for NameProblem and the NameRules checks, which validate, sanitize and number
 * texture names against a maximum length in characters. The prefix function, given directly or
 * built from a cloned profile, is used only by uniqueName, where it keeps the game marker in front
 * of the number. Each printable-ASCII fast path gives the same answer as the general path, which
 * splits the text into characters.
 */
#include "RADIdu/Games/NameRules.h"

#include "RADIdu/Binary/Hasher.h"
#include "RADIdu/Games/GameProfile.h"
#include "RADIdu/Games/UnicodeText.h"

#include <algorithm>
#include <string_view>

namespace radidu {

std::size_t NameProblem::hashValue() const {
    Hasher hasher;
    // The variant index goes in first, so Empty and InvalidCharacters, which have no payload, hash
    // apart; TooLong adds its two numbers.
    hasher.combine(static_cast<std::int64_t>(value.index()));
    if (const auto* tooLong = std::get_if<TooLong>(&value)) {
        hasher.combine(tooLong->length);
        hasher.combine(tooLong->maximum);
    }
    return hasher.finalize();
}

NameRules::NameRules(std::int64_t maxLength, PrefixFunction prefixOf)
    : maxLength_(maxLength), prefixOf_(std::move(prefixOf)) {}

NameRules::NameRules(const GameProfile& profile)
    : NameRules(profile.maxNameLength(),
                [copy = profile.clone()](const std::string& name) { return copy->semanticPrefix(name); }) {}

bool NameRules::isAllowed(std::string_view character) {
    // A character of more than one byte, such as any non-ASCII character or a joined CR LF, fails
    // on size; bytes 0x80 and above fail the range whether char is signed or not.
    return character.size() == 1 && character[0] >= 33 && character[0] <= 126;
}

std::vector<NameProblem> NameRules::problems(const std::string& name) const {
    std::vector<NameProblem> found;
    // all_of is true on an empty name, so with a non-negative maxLength_ an empty name yields only
    // Empty.
    if (name.empty()) found.push_back(NameProblem::empty());
    // Most names are printable ASCII, each byte a character and allowed: no need to split them.
    if (std::all_of(name.begin(), name.end(), [](char c) { return isAllowed(std::string_view(&c, 1)); })) {
        const auto count = static_cast<std::int64_t>(name.size());
        if (count > maxLength_) found.push_back(NameProblem::tooLong(count, maxLength_));
        return found;
    }
    // Reached only when some byte is outside 33 to 126; the length is then counted in characters,
    // not bytes.
    const auto characters = UnicodeText::characters(name);
    const auto count = static_cast<std::int64_t>(characters.size());
    if (count > maxLength_) found.push_back(NameProblem::tooLong(count, maxLength_));
    for (const auto character : characters) {
        if (!isAllowed(character)) {
            found.push_back(NameProblem::invalidCharacters());
            // Stop at the first bad character, so InvalidCharacters appears at most once.
            break;
        }
    }
    return found;
}

std::string NameRules::sanitize(const std::string& text) const {
    // The text is lower-cased before it is cut; a negative maxLength_ takes no characters and so
    // gives "texture". Example: "My Wall" with a limit of 15 becomes "my_wall", one "_" for each
    // bad character, however many bytes it had.
    const std::string lower = UnicodeText::lowercased(text);
    std::string name;
    for (const auto character : UnicodeText::characters(lower, std::max<std::int64_t>(maxLength_, 0))) {
        if (isAllowed(character))
            name += character;
        else
            name += '_';
    }
    return name.empty() ? "texture" : name;
}

std::string NameRules::uniqueName(const std::string& name,
                                  const std::unordered_set<std::string>& existing) const {
    // Both the taken names and each candidate are lower-cased, so "WALL" collides with "wall".
    std::unordered_set<std::string> taken;
    taken.reserve(existing.size());
    for (const auto& other : existing)
        taken.insert(UnicodeText::lowercased(other));
    const auto isTaken = [&](const std::string& candidate) {
        return taken.count(UnicodeText::lowercased(candidate)) > 0;
    };

    const std::string candidate(UnicodeText::prefix(name, maxLength_));
    if (!isTaken(candidate)) return candidate;

    // The prefix comes from the cut candidate, so the marker is kept whole and only the body is
    // shortened.
    const std::string prefix = prefixOf_(candidate);
    const std::int64_t prefixLength = UnicodeText::characterCount(prefix);
    const std::string_view body = UnicodeText::dropFirst(candidate, prefixLength);
    for (std::int64_t n = 1;; ++n) {
        std::string suffix = "_";
        suffix += std::to_string(n);
        // Example: with a limit of 15, "+0lavawaterfall" has prefix "+0" and suffix "_1", leaving
        // room for 11 characters, so the result is "+0lavawaterfa_1".
        const std::int64_t room = maxLength_ - prefixLength - static_cast<std::int64_t>(suffix.size());
        // The suffix grows with n, so the loop ends either with a free name or here, when the
        // prefix and suffix alone exceed the limit.
        if (room < 0) return candidate;
        std::string numbered = prefix;
        numbered += UnicodeText::prefix(body, room);
        numbered += suffix;
        if (!isTaken(numbered)) return numbered;
    }
}

} // namespace radidu
