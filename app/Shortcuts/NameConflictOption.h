#pragma once
// What "add" does with an image whose name the WAD has: the choice offered as "--existing-names", mapped
// one to one and in order to ShortcutActions::NameConflict. The raw value is the case's name ("keepBoth",
// "replace", "skip"). Throws nothing.

#include "Shortcuts/ShortcutActions.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

class NameConflictOption {
    Q_DECLARE_TR_FUNCTIONS(NameConflictOption)

public:
    enum Value : std::uint8_t { keepBoth, replace, skip };

    static const std::array<NameConflictOption, 3> allCases;

    constexpr NameConflictOption(Value value) : value_(value) {}
    // None for any text that is not a case's name.
    static std::optional<NameConflictOption> fromRawValue(std::string_view rawValue);

    constexpr Value value() const { return value_; }
    std::string rawValue() const;
    static QString typeDisplayName();
    QString title() const;
    ShortcutActions::NameConflict conflict() const;

    constexpr bool operator==(const NameConflictOption&) const = default;

private:
    Value value_;
};

} // namespace texelforge
