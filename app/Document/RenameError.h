#pragma once
// Why a texture cannot take a name: the game's name rules refuse it (with the problems in the rules'
// order), or another texture of the WAD already has it, ignoring case. Thrown by DocumentModel::rename and
// returned by DocumentModel::renameProblem; compared by value.

#include "RADIdu/Games/NameProblem.h"

#include <exception>
#include <utility>
#include <variant>
#include <vector>

namespace texelforge {

class RenameError : public std::exception {
public:
    struct Invalid {
        std::vector<radidu::NameProblem> problems;
        bool operator==(const Invalid&) const = default;
    };
    struct Duplicate {
        bool operator==(const Duplicate&) const = default;
    };
    using Value = std::variant<Invalid, Duplicate>;

    static RenameError invalid(std::vector<radidu::NameProblem> problems) {
        return RenameError(Invalid{std::move(problems)});
    }
    static RenameError duplicate() { return RenameError(Duplicate{}); }

    const Value& value() const { return value_; }
    template <typename Case> const Case* as() const { return std::get_if<Case>(&value_); }

    const char* what() const noexcept override {
        return std::holds_alternative<Duplicate>(value_) ? "duplicate texture name" : "invalid texture name";
    }

    bool operator==(const RenameError& other) const { return value_ == other.value_; }

private:
    explicit RenameError(Value value) : value_(std::move(value)) {}
    Value value_;
};

} // namespace texelforge
