#include "Browser/BrowserLayout.h"

#include <QCoreApplication>

namespace texelforge {

const std::array<BrowserLayout, 2> BrowserLayout::allCases = {grid, list};

std::optional<BrowserLayout> BrowserLayout::fromRawValue(const QString& rawValue) {
    for (const BrowserLayout layout : allCases) {
        if (layout.rawValue() == rawValue) return layout;
    }
    return std::nullopt;
}

QString BrowserLayout::rawValue() const {
    return value_ == grid ? QStringLiteral("grid") : QStringLiteral("list");
}

QString BrowserLayout::title() const {
    if (value_ == grid)
        //: View menu item, like the Finder's “as Icons”
        return QCoreApplication::translate("texelforge::BrowserLayout", "as Grid");
    //: View menu item, like the Finder's “as List”
    return QCoreApplication::translate("texelforge::BrowserLayout", "as List");
}

QString BrowserLayout::label() const {
    if (value_ == grid)
        //: Toolbar view switch
        return QCoreApplication::translate("texelforge::BrowserLayout", "Grid");
    //: Toolbar view switch
    return QCoreApplication::translate("texelforge::BrowserLayout", "List");
}

} // namespace texelforge
