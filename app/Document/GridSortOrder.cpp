#include "Document/GridSortOrder.h"

#include <QCoreApplication>

namespace texelforge {

// Menu order; fromRawValue searches the cases in this order.
const std::array<GridSortOrder, 6> GridSortOrder::allCases = {fileOrder, name,   dimensions,
                                                              kind,      colors, size};

// Compares exactly against each case's raw value, so "Name" or "names" gives nullopt.
std::optional<GridSortOrder> GridSortOrder::fromRawValue(std::string_view rawValue) {
    for (const GridSortOrder order : allCases) {
        if (order.rawValue() == rawValue) return order;
    }
    return std::nullopt;
}

std::string GridSortOrder::rawValue() const {
    switch (value_) {
    case fileOrder:
        return "fileOrder";
    case name:
        return "name";
    case dimensions:
        return "dimensions";
    case kind:
        return "kind";
    case colors:
        return "colors";
    case size:
        return "size";
    }
    // Reached only for a value outside the enumerators, which falls back to "name".
    return "name";
}

QString GridSortOrder::title() const {
    switch (value_) {
    case fileOrder:
        return QCoreApplication::translate("GridSortOrder", "File Order");
    case name:
        return QCoreApplication::translate("GridSortOrder", "Name");
    case dimensions:
        //: Sort order: by width × height
        return QCoreApplication::translate("GridSortOrder", "Dimensions");
    case kind:
        //: Sort order: by surface type
        return QCoreApplication::translate("GridSortOrder", "Surface");
    case colors:
        //: Sort order: by palette colors used
        return QCoreApplication::translate("GridSortOrder", "Colors");
    case size:
        //: Sort order: by bytes in the file
        return QCoreApplication::translate("GridSortOrder", "Size");
    }
    // A value outside the enumerators has an empty title.
    return {};
}

} // namespace texelforge
