#pragma once
// The problem badge of a texture, chosen from its findings: the symbol of the gravest one in the theme's
// colour for it, and every finding's sentence for the tool tip. The grid's tiles and the list's cells show
// it. A value; throws nothing.

#include "RADIdu/Validation/Issue.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace texelforge {

struct IssueSymbol {
    QString symbolName;
    QColor color;
    // One line per finding, in the order given, information notes included.
    QString description;

    // None without findings, and none when the gravest is only information.
    static std::optional<IssueSymbol> from(const std::vector<radidu::Issue>& issues);

    bool operator==(const IssueSymbol&) const = default;
};

} // namespace texelforge
