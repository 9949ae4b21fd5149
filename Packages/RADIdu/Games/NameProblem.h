#pragma once
// One problem of a texture name: too long (its length in characters and the limit), empty, or holding
// characters no game allows. Throws nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>

namespace radidu {

struct NameProblem {
    struct TooLong {
        std::int64_t length = 0;
        std::int64_t maximum = 0;
        bool operator==(const TooLong&) const = default;
    };
    struct Empty {
        bool operator==(const Empty&) const = default;
    };
    struct InvalidCharacters {
        bool operator==(const InvalidCharacters&) const = default;
    };
    std::variant<TooLong, Empty, InvalidCharacters> value;

    static NameProblem tooLong(std::int64_t length, std::int64_t maximum) {
        return {TooLong{length, maximum}};
    }
    static NameProblem empty() { return {Empty{}}; }
    static NameProblem invalidCharacters() { return {InvalidCharacters{}}; }

    bool operator==(const NameProblem&) const = default;
    std::size_t hashValue() const;
};

} // namespace radidu

template <> struct std::hash<radidu::NameProblem> {
    std::size_t operator()(const radidu::NameProblem& problem) const { return problem.hashValue(); }
};
