#pragma once
// How an action's images are dithered: the choice offered as "--dithering" and mapped one to one to the
// conversion's DitherMethod. The raw value is the case's name ("none", "floydSteinberg", "ordered").
// Throws nothing.

#include "RADIdu/Imaging/DitherMethod.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

class DitherOption {
    Q_DECLARE_TR_FUNCTIONS(DitherOption)

public:
    enum Value : std::uint8_t { none, floydSteinberg, ordered };

    static const std::array<DitherOption, 3> allCases;

    constexpr DitherOption(Value value) : value_(value) {}
    // None for any text that is not a case's name.
    static std::optional<DitherOption> fromRawValue(std::string_view rawValue);

    constexpr Value value() const { return value_; }
    std::string rawValue() const;
    static QString typeDisplayName();
    QString title() const;
    radidu::DitherMethod ditherMethod() const;

    constexpr bool operator==(const DitherOption&) const = default;

private:
    Value value_;
};

} // namespace texelforge
