/*
 * Each column answers its identifier, translated header title and tooltip, sort order, cell style,
 * alignment and widths through a switch on value_. allCases lists the columns in enum order, so a
 * column's position in it equals index(), and table sections map to columns through that array.
 * fromRawValue and from(GridSortOrder) map an identifier or a sort order back to a column.
 */
#include "List/ListColumn.h"

#include <QCoreApplication>

#include <algorithm>

namespace texelforge {

// This order must match the enum, because index() returns the enum value and callers index
// allCases by section number.
const std::array<ListColumn, 7> ListColumn::allCases = {position, issues, name, dimensions,
                                                        kind,     colors, size};

// A linear, case-sensitive scan. The seven identifiers are distinct, so at most one column
// matches.
std::optional<ListColumn> ListColumn::fromRawValue(const QString& rawValue) {
    for (const ListColumn column : allCases) {
        if (column.rawValue() == rawValue) return column;
    }
    return std::nullopt;
}

// The six sort orders map one to one onto every column but issues, which from() never returns.
ListColumn ListColumn::from(GridSortOrder order) {
    switch (order.value()) {
    case GridSortOrder::fileOrder:
        return position;
    case GridSortOrder::name:
        return name;
    case GridSortOrder::dimensions:
        return dimensions;
    case GridSortOrder::kind:
        return kind;
    case GridSortOrder::colors:
        return colors;
    case GridSortOrder::size:
        return size;
    }
    // A value outside the listed cases falls back to the name column.
    return name;
}

// These strings are the columns' identifiers that fromRawValue reads back. The empty fallback
// matches no column.
QString ListColumn::rawValue() const {
    switch (value_) {
    case position:
        return QStringLiteral("position");
    case issues:
        return QStringLiteral("issues");
    case name:
        return QStringLiteral("name");
    case dimensions:
        return QStringLiteral("dimensions");
    case kind:
        return QStringLiteral("kind");
    case colors:
        return QStringLiteral("colors");
    case size:
        return QStringLiteral("size");
    }
    return {};
}

QString ListColumn::title() const {
    switch (value_) {
    case position:
        //: List column header: the position in the file
        return QCoreApplication::translate("texelforge::ListColumn", "#");
    case issues:
        // The badge column has no header text; its meaning is given by help() as tooltip and
        // accessible name.
        return QString();
    case name:
        //: List column header
        return QCoreApplication::translate("texelforge::ListColumn", "Name");
    case dimensions:
        //: List column header: width × height in pixels
        return QCoreApplication::translate("texelforge::ListColumn", "Dimensions");
    case kind:
        //: List column header: the surface type
        return QCoreApplication::translate("texelforge::ListColumn", "Surface");
    case colors:
        //: List column header: palette colors used
        return QCoreApplication::translate("texelforge::ListColumn", "Colors");
    case size:
        //: List column header: bytes in the file
        return QCoreApplication::translate("texelforge::ListColumn", "Size");
    }
    return {};
}

// help() serves both the tooltip and the accessible text; the name column's is the same word as
// its title.
QString ListColumn::help() const {
    switch (value_) {
    case position:
        //: Tooltip of the list's # column
        return QCoreApplication::translate("texelforge::ListColumn", "File Order");
    case issues:
        //: Tooltip of the list's issue column
        return QCoreApplication::translate("texelforge::ListColumn", "Issues");
    case name:
        //: List column header
        return QCoreApplication::translate("texelforge::ListColumn", "Name");
    case dimensions:
        //: Tooltip of the list's Dimensions column
        return QCoreApplication::translate("texelforge::ListColumn", "Width × height in pixels");
    case kind:
        //: Tooltip of the list's Surface column
        return QCoreApplication::translate(
            "texelforge::ListColumn", "Surface type: how the game draws the texture, decided by its name");
    case colors:
        //: Tooltip of the list's Colors column
        return QCoreApplication::translate("texelforge::ListColumn", "Palette colors used");
    case size:
        //: Tooltip of the list's Size column
        return QCoreApplication::translate("texelforge::ListColumn",
                                           "Size in the file, all mip levels included");
    }
    return {};
}

// This is the inverse of from() for the six sortable columns: from(*c.sortOrder()) gives c back.
// Issues has no order, so clicking its header sorts nothing.
std::optional<GridSortOrder> ListColumn::sortOrder() const {
    switch (value_) {
    case position:
        return GridSortOrder::fileOrder;
    case issues:
        return std::nullopt;
    case name:
        return GridSortOrder::name;
    case dimensions:
        return GridSortOrder::dimensions;
    case kind:
        return GridSortOrder::kind;
    case colors:
        return GridSortOrder::colors;
    case size:
        return GridSortOrder::size;
    }
    return std::nullopt;
}

bool ListColumn::isNumeric() const {
    // The four numeric columns are right-aligned by alignment(); name, kind and issues are
    // left-aligned.
    return value_ == position || value_ == dimensions || value_ == colors || value_ == size;
}

ListColumn::CellStyle ListColumn::cellStyle() const {
    // Name and issues have their own drawing; every other column is plain text.
    if (value_ == name) return CellStyle::name;
    if (value_ == issues) return CellStyle::symbol;
    return CellStyle::text;
}

Qt::Alignment ListColumn::alignment() const {
    return (isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// Default widths in points; colors and size share 64, which is also the fallback.
int ListColumn::width() const {
    switch (value_) {
    case position:
        return 44;
    case issues:
        return 24;
    case name:
        return 240;
    case dimensions:
        return 84;
    case kind:
        return 184;
    case colors:
    case size:
        return 64;
    }
    return 64;
}

int ListColumn::minimumWidth() const {
    if (value_ == name) return 120;
    if (value_ == issues) return 24;
    // Example: position 44 gives 40, colors 64 gives 40, and dimensions 84 gives 40. Name has 120
    // and issues 24, which equals its width and its maximum, so the badge column stays at 24.
    return std::min(width(), 40);
}

std::optional<int> ListColumn::maximumWidth() const {
    // Only the badge column is capped; the others can grow without limit.
    if (value_ == issues) return 24;
    return std::nullopt;
}

} // namespace texelforge
