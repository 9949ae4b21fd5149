/*
 * Builds a texture's problem badge: the gravest finding picks the symbol and theme colour, and
 * every finding, information notes included, becomes one line of the tool tip.
 */
#include "Grid/IssueSymbol.h"

#include "Style/Theme.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include <QStringList>

#include <algorithm>

namespace texelforge {

std::optional<IssueSymbol> IssueSymbol::from(const std::vector<radidu::Issue>& issues) {
    if (issues.empty()) return std::nullopt;
    // Gravest means largest under severity's operator<; issues is not empty here, so dereferencing
    // the result of max_element is valid.
    const auto gravest =
        std::max_element(issues.begin(), issues.end(), [](const radidu::Issue& a, const radidu::Issue& b) {
            return a.severity() < b.severity();
        })->severity();
    if (gravest == radidu::Issue::Severity::info) return std::nullopt;

    QStringList lines;
    for (const auto& issue : issues)
        lines << texelforgekit::LumpDescription::message(issue);
    if (gravest == radidu::Issue::Severity::error)
        return IssueSymbol{QStringLiteral("xmark.octagon.fill"), Theme::error(), lines.join('\n')};
    return IssueSymbol{QStringLiteral("exclamationmark.triangle.fill"), Theme::warning(), lines.join('\n')};
}

} // namespace texelforge
