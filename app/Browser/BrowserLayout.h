#pragma once
// The two ways a window shows its textures: a grid of thumbnails or a sortable list. The raw value is what
// the setting "browserLayout" stores; any other stored string is no layout, and the default applies.
// A value; throws nothing.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace texelforge {

class BrowserLayout {
public:
    enum Value : std::uint8_t { grid, list };

    static const std::array<BrowserLayout, 2> allCases;

    constexpr BrowserLayout(Value value) : value_(value) {}
    static std::optional<BrowserLayout> fromRawValue(const QString& rawValue);

    constexpr Value value() const { return value_; }
    QString rawValue() const;
    // The View menu's item: "as Grid", "as List".
    QString title() const;
    // The toolbar's switch: "Grid", "List".
    QString label() const;

    constexpr bool operator==(const BrowserLayout&) const = default;

private:
    Value value_;
};

} // namespace texelforge
