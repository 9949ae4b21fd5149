#pragma once
// How an action's images get a size the game takes: the choice offered as "--size" and mapped one to one
// to the conversion's SizeMode. The raw value is the case's name ("scale", "crop", "keep"). Throws nothing.

#include "RADIdu/Imaging/SizeMode.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

class SizeModeOption {
    Q_DECLARE_TR_FUNCTIONS(SizeModeOption)

public:
    enum Value : std::uint8_t { scale, crop, keep };

    static const std::array<SizeModeOption, 3> allCases;

    constexpr SizeModeOption(Value value) : value_(value) {}
    // None for any text that is not a case's name.
    static std::optional<SizeModeOption> fromRawValue(std::string_view rawValue);

    constexpr Value value() const { return value_; }
    std::string rawValue() const;
    static QString typeDisplayName();
    QString title() const;
    radidu::SizeMode sizeMode() const;

    constexpr bool operator==(const SizeModeOption&) const = default;

private:
    Value value_;
};

} // namespace texelforge
