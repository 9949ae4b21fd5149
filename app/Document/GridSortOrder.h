#pragma once
// The key a window's browser sorts by, chosen in the Sort By menu and by the list's column headers. The
// raw value is the case's name, compared exactly. Throws nothing.

#include <QString>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

class GridSortOrder {
public:
    enum Value : std::uint8_t {
        fileOrder,  // as the lumps come
        name,       // texture name
        dimensions, // area of level 0, then width
        kind,       // texture category of the surface kind
        colors,     // palette colours used
        size,       // bytes in the container's format
    };

    static const std::array<GridSortOrder, 6> allCases;

    constexpr GridSortOrder(Value value) : value_(value) {}
    static std::optional<GridSortOrder> fromRawValue(std::string_view rawValue);

    constexpr Value value() const { return value_; }
    std::string rawValue() const;
    QString title() const;

    constexpr auto operator<=>(const GridSortOrder&) const = default;

private:
    Value value_;
};

} // namespace texelforge

template <> struct std::hash<texelforge::GridSortOrder> {
    std::size_t operator()(texelforge::GridSortOrder order) const noexcept {
        return std::hash<std::uint8_t>{}(order.value());
    }
};
