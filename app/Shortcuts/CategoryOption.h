#pragma once
// The texture category "export" can be limited to: the choice offered as "--category", mapped one to one to
// the first six texture categories (the category of other lumps cannot be chosen). The raw value is the
// case's name ("solid" … "randomTiles"). Throws nothing.

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace texelforge {

class CategoryOption {
    Q_DECLARE_TR_FUNCTIONS(CategoryOption)

public:
    enum Value : std::uint8_t { solid, liquid, sky, animated, transparent, randomTiles };

    static const std::array<CategoryOption, 6> allCases;

    constexpr CategoryOption(Value value) : value_(value) {}
    // None for any text that is not a case's name.
    static std::optional<CategoryOption> fromRawValue(std::string_view rawValue);

    constexpr Value value() const { return value_; }
    std::string rawValue() const;
    static QString typeDisplayName();
    QString title() const;
    texelforgekit::TextureCategory category() const;

    constexpr bool operator==(const CategoryOption&) const = default;

private:
    Value value_;
};

} // namespace texelforge
