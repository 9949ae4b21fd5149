/*
 * Shows one row per validation issue under a fixed "Issues" heading, or a single "No issues" row
 * when the list is empty. setIssues rebuilds every row below the heading from symbolName, tint and
 * the issue's message. addLine creates each row and records it in shown_ in display order, so
 * lines() reads back what is on screen, row by row.
 */
#include "Views/IssueList.h"

#include "Style/Theme.h"
#include "Views/SymbolView.h"
#include "Views/TextStyle.h"

#include "TexelforgeKit/Text/LumpDescription.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace texelforge {

IssueList::IssueList(QWidget* parent) : QWidget(parent) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);
    auto* heading = new QLabel(tr("Issues"), this);
    heading->setFont(TextStyle::weighted(TextStyle::callout(), QFont::DemiBold));
    heading->setForegroundRole(QPalette::PlaceholderText);
    layout_->addWidget(heading);
    // issues_ starts empty (nullopt), so this empty vector differs from it and the "No issues" row
    // is built.
    setIssues({});
}

QString IssueList::symbolName(radidu::Issue::Severity severity) {
    switch (severity) {
    case radidu::Issue::Severity::error:
        return QStringLiteral("xmark.octagon.fill");
    case radidu::Issue::Severity::warning:
        return QStringLiteral("exclamationmark.triangle.fill");
    case radidu::Issue::Severity::info:
        break;
    }
    // Info, or any value not handled above, gets the plain information symbol.
    return QStringLiteral("info.circle");
}

std::optional<QColor> IssueList::tint(radidu::Issue::Severity severity) {
    switch (severity) {
    case radidu::Issue::Severity::error:
        return Theme::error();
    case radidu::Issue::Severity::warning:
        return Theme::warning();
    case radidu::Issue::Severity::info:
        break;
    }
    // No tint leaves the symbol in the placeholder colour set on it in addLine.
    return std::nullopt;
}

void IssueList::setIssues(std::vector<radidu::Issue> issues) {
    // Equal only when a list was set before and holds the same issues; an unchanged list keeps its
    // rows untouched.
    if (issues_ == issues) return;
    issues_ = std::move(issues);
    // Deleting a row takes it out of the layout along with its symbol and label; the heading is
    // not in shown_ and stays.
    for (const Shown& line : shown_)
        delete line.row;
    shown_.clear();
    if (issues_->empty()) {
        addLine(QStringLiteral("checkmark.circle"), std::nullopt, tr("No issues"), true);
        return;
    }
    for (const auto& issue : *issues_)
        addLine(symbolName(issue.severity()), tint(issue.severity()),
                texelforgekit::LumpDescription::message(issue), false);
}

void IssueList::addLine(const QString& symbol, const std::optional<QColor>& tint, const QString& text,
                        bool secondary) {
    const QFont font = TextStyle::callout();
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* icon = new SymbolView(symbol, font.pointSizeF(), SystemSymbol::Weight::regular, row);
    icon->setForegroundRole(QPalette::PlaceholderText);
    icon->setTint(tint);
    auto* label = new QLabel(text, row);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
    // The symbol sits centred on the first line of the text.
    const int lineHeight = static_cast<int>(std::ceil(QFontMetricsF(font).height()));
    // The icon is at least one text line tall, e.g. a 14-pixel hint with a 16.3-pixel line height
    // gives ceil 17, so the top-aligned symbol spans the first line.
    icon->setFixedHeight(std::max(icon->sizeHint().height(), lineHeight));
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(label, 1);
    layout_->addWidget(row);
    // A row added to a list already on screen is shown explicitly.
    row->show();
    shown_.push_back({row, icon, label});
}

std::vector<IssueList::Line> IssueList::lines() const {
    std::vector<Line> result;
    for (const Shown& line : shown_)
        result.push_back({line.symbol->name(), line.symbol->color(), line.text->text()});
    return result;
}

} // namespace texelforge
