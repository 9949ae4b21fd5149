#pragma once
// One finding about one lump: what is wrong, with the numbers and names that explain it, and how grave it
// is. An issue carries no text for the user; words are made from its kind elsewhere. Throws nothing.

#include "RADIdu/Games/NameProblem.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace radidu {

struct Issue {
    // Ordered by raw value: info < warning < error.
    enum class Severity : std::uint8_t { info = 0, warning = 1, error = 2 };

    // Nothing for a raw value outside 0 to 2.
    static std::optional<Severity> severityFromRawValue(std::int64_t rawValue);

    struct Kind {
        struct SizeNotMultiple {
            std::int64_t width = 0;
            std::int64_t height = 0;
            std::int64_t multiple = 0;
            bool operator==(const SizeNotMultiple&) const = default;
        };
        struct Name {
            NameProblem problem;
            bool operator==(const Name&) const = default;
        };
        struct DuplicateName {
            std::string name;
            bool operator==(const DuplicateName&) const = default;
        };
        struct UnexpectedSize {
            std::int64_t width = 0;
            std::int64_t height = 0;
            std::int64_t expectedWidth = 0;
            std::int64_t expectedHeight = 0;
            bool operator==(const UnexpectedSize&) const = default;
        };
        struct FullbrightPixels {
            std::int64_t count = 0;
            bool operator==(const FullbrightPixels&) const = default;
        };
        struct InvalidAnimationName {
            std::string marker; // the name's first character
            bool operator==(const InvalidAnimationName&) const = default;
        };
        struct AnimationFramesMissing {
            std::vector<std::string> names; // the names the missing frames would have
            bool operator==(const AnimationFramesMissing&) const = default;
        };
        struct AnimationNameCase {
            std::vector<std::string> names; // this lump's name, then the frames spelled in another case
            bool operator==(const AnimationNameCase&) const = default;
        };
        struct AnimationJoinsRandomTiles {
            std::vector<std::string> names; // this lump's name, then the first of the set sharing its base
            bool operator==(const AnimationJoinsRandomTiles&) const = default;
        };
        struct AnimationFrameLimit {
            std::int64_t maximum = 0;
            std::string animation; // the base the frames were meant for
            bool operator==(const AnimationFrameLimit&) const = default;
        };
        struct AnimationFrameSize {
            std::int64_t width = 0;
            std::int64_t height = 0;
            std::string reference; // the animation's first frame
            std::int64_t referenceWidth = 0;
            std::int64_t referenceHeight = 0;
            bool operator==(const AnimationFrameSize&) const = default;
        };
        struct WrongLumpType {
            std::uint8_t type = 0; // the non-standard type byte the texture is stored under
            bool operator==(const WrongLumpType&) const = default;
        };

        // In declaration order: the variant's index is the case's position.
        using Value =
            std::variant<SizeNotMultiple, Name, DuplicateName, UnexpectedSize, FullbrightPixels,
                         InvalidAnimationName, AnimationFramesMissing, AnimationNameCase,
                         AnimationJoinsRandomTiles, AnimationFrameLimit, AnimationFrameSize, WrongLumpType>;
        Value value;

        static Kind sizeNotMultiple(std::int64_t width, std::int64_t height, std::int64_t multiple) {
            return {SizeNotMultiple{width, height, multiple}};
        }
        static Kind name(NameProblem problem) { return {Name{std::move(problem)}}; }
        static Kind duplicateName(std::string name) { return {DuplicateName{std::move(name)}}; }
        static Kind unexpectedSize(std::int64_t width, std::int64_t height, std::int64_t expectedWidth,
                                   std::int64_t expectedHeight) {
            return {UnexpectedSize{width, height, expectedWidth, expectedHeight}};
        }
        static Kind fullbrightPixels(std::int64_t count) { return {FullbrightPixels{count}}; }
        static Kind invalidAnimationName(std::string marker) {
            return {InvalidAnimationName{std::move(marker)}};
        }
        static Kind animationFramesMissing(std::vector<std::string> names) {
            return {AnimationFramesMissing{std::move(names)}};
        }
        static Kind animationNameCase(std::vector<std::string> names) {
            return {AnimationNameCase{std::move(names)}};
        }
        static Kind animationJoinsRandomTiles(std::vector<std::string> names) {
            return {AnimationJoinsRandomTiles{std::move(names)}};
        }
        static Kind animationFrameLimit(std::int64_t maximum, std::string animation) {
            return {AnimationFrameLimit{maximum, std::move(animation)}};
        }
        static Kind animationFrameSize(std::int64_t width, std::int64_t height, std::string reference,
                                       std::int64_t referenceWidth, std::int64_t referenceHeight) {
            return {AnimationFrameSize{width, height, std::move(reference), referenceWidth, referenceHeight}};
        }
        static Kind wrongLumpType(std::uint8_t type) { return {WrongLumpType{type}}; }

        std::size_t position() const { return value.index(); }
        template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

        bool operator==(const Kind&) const = default;
        // The case's position, then each payload field in declaration order.
        std::size_t hashValue() const;
    };

    Kind kind;

    explicit Issue(Kind issueKind) : kind(std::move(issueKind)) {}

    Severity severity() const;
    // Everything but fullbright pixels.
    bool needsAttention() const;

    bool operator==(const Issue&) const = default;
    std::size_t hashValue() const { return kind.hashValue(); }
};

// A diagnostic form such as sizeNotMultiple(width: 24, height: 16, multiple: 16); not for users.
std::ostream& operator<<(std::ostream& out, const Issue& issue);

} // namespace radidu

template <> struct std::hash<radidu::Issue> {
    std::size_t operator()(const radidu::Issue& issue) const { return issue.hashValue(); }
};
template <> struct std::hash<radidu::Issue::Kind> {
    std::size_t operator()(const radidu::Issue::Kind& kind) const { return kind.hashValue(); }
};
