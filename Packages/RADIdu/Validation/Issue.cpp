/*
 * Ranks, hashes and prints issues by visiting the kind's variant. severity picks a grade for each
 * case. hashValue feeds the case position and then every payload field into a Hasher. The stream
 * operator writes one diagnostic form per case. Helper overloads for numbers, texts, name lists
 * and name problems let each visit call combine or print the same way for every field type. Each
 * visit ends in a static_assert on a type-dependent false, so a variant case that neither visit
 * handles stops the build instead of hashing or printing nothing.
 */
#include "RADIdu/Validation/Issue.h"

#include "RADIdu/Binary/Hasher.h"

#include <span>
#include <type_traits>

namespace radidu {

namespace {

// The value depends on T, so the assertion fires only in a branch that is actually instantiated
// for an unhandled case; a plain false would fail every build.
template <typename> inline constexpr bool alwaysFalse [[maybe_unused]] = false;

// Numbers go to the hasher unchanged; the overload exists so the visits can call combine alike on
// integers, texts and name lists.
void combine(Hasher& hasher, std::int64_t value) {
    hasher.combine(value);
}

// Bytes first, then the length as a terminator; an empty text still adds a 0, so it is not the
// same as leaving the field out.
void combine(Hasher& hasher, const std::string& text) {
    hasher.combine(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // The length ends the text, so ("ab", "c") and ("a", "bc") differ.
    hasher.combine(static_cast<std::int64_t>(text.size()));
}

// The count comes first, so where one list ends is fixed by the hash input; ["a"] then ["b"] and
// ["a", "b"] then [] feed different sequences.
void combine(Hasher& hasher, const std::vector<std::string>& names) {
    hasher.combine(static_cast<std::int64_t>(names.size()));
    for (const auto& name : names)
        combine(hasher, name);
}

// Writes ["A", "B"] with names between plain quotes and nothing escaped; an empty list prints [].
void print(std::ostream& out, const std::vector<std::string>& names) {
    out << '[';
    for (std::size_t i = 0; i < names.size(); ++i)
        out << (i ? ", " : "") << '"' << names[i] << '"';
    out << ']';
}

// Only TooLong carries numbers; every problem that is neither TooLong nor Empty prints as
// invalidCharacters.
void print(std::ostream& out, const NameProblem& problem) {
    if (const auto* tooLong = std::get_if<NameProblem::TooLong>(&problem.value))
        out << "tooLong(length: " << tooLong->length << ", maximum: " << tooLong->maximum << ')';
    else if (std::holds_alternative<NameProblem::Empty>(problem.value))
        out << "empty";
    else
        out << "invalidCharacters";
}

} // namespace

// The cast relies on the enum's raw values being exactly 0, 1 and 2: 2 gives error, while -1 or 3
// give nothing.
std::optional<Issue::Severity> Issue::severityFromRawValue(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<Severity>(rawValue);
}

// Three cases are errors: size not a multiple, a bad name and a wrong lump type. Fullbright pixels
// are info. Every other case is a warning, including duplicate names, unexpected sizes and all
// animation cases. Every branch returns a Severity, so the lambda has a single return type.
Issue::Severity Issue::severity() const {
    using K = Kind;
    return std::visit(
        [](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, K::SizeNotMultiple> || std::is_same_v<T, K::Name> ||
                          std::is_same_v<T, K::WrongLumpType>)
                return Severity::error;
            else if constexpr (std::is_same_v<T, K::FullbrightPixels>)
                return Severity::info;
            else
                return Severity::warning;
        },
        kind.value);
}

// Tests the case, not the severity. At present that agrees with "not info", since fullbright
// pixels are the only info case.
bool Issue::needsAttention() const {
    return !kind.as<Kind::FullbrightPixels>();
}

// The position goes first, so cases whose payloads hash alike still differ. For example,
// AnimationFramesMissing and AnimationNameCase with the same names produce different hashes.
std::size_t Issue::Kind::hashValue() const {
    Hasher hasher;
    hasher.combine(static_cast<std::int64_t>(value.index()));
    std::visit(
        [&](const auto& payload) {
            using T = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<T, SizeNotMultiple>) {
                combine(hasher, payload.width);
                combine(hasher, payload.height);
                combine(hasher, payload.multiple);
            } else if constexpr (std::is_same_v<T, Name>) {
                const auto& problem = payload.problem.value;
                // The problem's own variant index separates Empty from the other problems without
                // numbers; only TooLong adds its two values after it.
                combine(hasher, static_cast<std::int64_t>(problem.index()));
                if (const auto* tooLong = std::get_if<NameProblem::TooLong>(&problem)) {
                    combine(hasher, tooLong->length);
                    combine(hasher, tooLong->maximum);
                }
            } else if constexpr (std::is_same_v<T, DuplicateName>) {
                combine(hasher, payload.name);
            } else if constexpr (std::is_same_v<T, UnexpectedSize>) {
                combine(hasher, payload.width);
                combine(hasher, payload.height);
                combine(hasher, payload.expectedWidth);
                combine(hasher, payload.expectedHeight);
            } else if constexpr (std::is_same_v<T, FullbrightPixels>) {
                combine(hasher, payload.count);
            } else if constexpr (std::is_same_v<T, InvalidAnimationName>) {
                combine(hasher, payload.marker);
            } else if constexpr (std::is_same_v<T, AnimationFramesMissing> ||
                                 std::is_same_v<T, AnimationNameCase> ||
                                 std::is_same_v<T, AnimationJoinsRandomTiles>) {
                combine(hasher, payload.names);
            } else if constexpr (std::is_same_v<T, AnimationFrameLimit>) {
                combine(hasher, payload.maximum);
                combine(hasher, payload.animation);
            } else if constexpr (std::is_same_v<T, AnimationFrameSize>) {
                combine(hasher, payload.width);
                combine(hasher, payload.height);
                combine(hasher, payload.reference);
                combine(hasher, payload.referenceWidth);
                combine(hasher, payload.referenceHeight);
            } else if constexpr (std::is_same_v<T, WrongLumpType>) {
                // Widened so the byte goes through the same integer overload as every other
                // number.
                combine(hasher, static_cast<std::int64_t>(payload.type));
            } else {
                static_assert(alwaysFalse<T>, "every case is hashed");
            }
        },
        value);
    return hasher.finalize();
}

// Only the kind is written; severity is not shown. Example: unexpectedSize(width: 64, height: 32,
// expectedWidth: 64, expectedHeight: 64).
std::ostream& operator<<(std::ostream& out, const Issue& issue) {
    using K = Issue::Kind;
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, K::SizeNotMultiple>) {
                out << "sizeNotMultiple(width: " << p.width << ", height: " << p.height
                    << ", multiple: " << p.multiple << ')';
            } else if constexpr (std::is_same_v<T, K::Name>) {
                out << "name(";
                print(out, p.problem);
                out << ')';
            } else if constexpr (std::is_same_v<T, K::DuplicateName>) {
                out << "duplicateName(\"" << p.name << "\")";
            } else if constexpr (std::is_same_v<T, K::UnexpectedSize>) {
                out << "unexpectedSize(width: " << p.width << ", height: " << p.height
                    << ", expectedWidth: " << p.expectedWidth << ", expectedHeight: " << p.expectedHeight
                    << ')';
            } else if constexpr (std::is_same_v<T, K::FullbrightPixels>) {
                out << "fullbrightPixels(count: " << p.count << ')';
            } else if constexpr (std::is_same_v<T, K::InvalidAnimationName>) {
                out << "invalidAnimationName(marker: \"" << p.marker << "\")";
            } else if constexpr (std::is_same_v<T, K::AnimationFramesMissing>) {
                out << "animationFramesMissing(names: ";
                print(out, p.names);
                out << ')';
            } else if constexpr (std::is_same_v<T, K::AnimationNameCase>) {
                out << "animationNameCase(names: ";
                print(out, p.names);
                out << ')';
            } else if constexpr (std::is_same_v<T, K::AnimationJoinsRandomTiles>) {
                out << "animationJoinsRandomTiles(names: ";
                print(out, p.names);
                out << ')';
            } else if constexpr (std::is_same_v<T, K::AnimationFrameLimit>) {
                out << "animationFrameLimit(maximum: " << p.maximum << ", animation: \"" << p.animation
                    << "\")";
            } else if constexpr (std::is_same_v<T, K::AnimationFrameSize>) {
                out << "animationFrameSize(width: " << p.width << ", height: " << p.height
                    << ", reference: \"" << p.reference << "\", referenceWidth: " << p.referenceWidth
                    << ", referenceHeight: " << p.referenceHeight << ')';
            } else if constexpr (std::is_same_v<T, K::WrongLumpType>) {
                // Cast to int so the uint8_t prints as a number rather than as a character.
                out << "wrongLumpType(" << static_cast<int>(p.type) << ')';
            } else {
                static_assert(alwaysFalse<T>, "every case is printed");
            }
        },
        issue.kind.value);
    return out;
}

} // namespace radidu
