#pragma once
// The seven columns of the list browser, in their order: the position in the file, the issue badge, the
// name with its thumbnail, dimensions, surface, colours and size. Each knows its identifier, header text
// and tooltip, widths, header alignment, how its cells are drawn and the sort order it stands for; the
// issues column sorts by nothing. A value; throws nothing.

#include "Document/GridSortOrder.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace texelforge {

class ListColumn {
public:
    enum Value : std::uint8_t { position, issues, name, dimensions, kind, colors, size };
    // How a column's cells are drawn: text, the name with its thumbnail, or the issue symbol.
    enum class CellStyle { text, name, symbol };

    static const std::array<ListColumn, 7> allCases;

    constexpr ListColumn(Value value) : value_(value) {}
    // None for any other identifier.
    static std::optional<ListColumn> fromRawValue(const QString& rawValue);
    // The column showing that order; every order has one.
    static ListColumn from(GridSortOrder order);

    constexpr Value value() const { return value_; }
    // The table's position of the column.
    constexpr int index() const { return value_; }
    QString rawValue() const;
    // The header text; the issues column's is empty.
    QString title() const;
    // The header's tooltip and accessible name.
    QString help() const;
    std::optional<GridSortOrder> sortOrder() const;
    bool isNumeric() const;
    CellStyle cellStyle() const;
    // Header and text cells: right for the numbers, left for the rest.
    Qt::Alignment alignment() const;

    // Widths in points. Only the issues column has a maximum; only it cannot be resized by the user.
    int width() const;
    int minimumWidth() const;
    std::optional<int> maximumWidth() const;
    bool isResizable() const { return value_ != issues; }

    constexpr bool operator==(const ListColumn&) const = default;

private:
    Value value_;
};

} // namespace texelforge
