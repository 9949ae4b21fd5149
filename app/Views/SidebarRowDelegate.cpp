/*
 * Paints and sizes each sidebar row by the kind stored in the view's kind role. Headers get
 * bottom-aligned elided text. Categories get the style's own selection panel, then their symbol,
 * count badge and title. The maps button and map rows are skipped because index widgets cover
 * them. Category rows read their category and count from the view's roles, and the count goes
 * through SidebarView::badgeText, so the badge and the accessible description agree. All geometry
 * starts from the row rect narrowed by the leading and trailing insets.
 */
#include "Views/SidebarRowDelegate.h"

#include "Document/SidebarCategory.h"
#include "Style/FocusFrame.h"
#include "Style/SystemSymbol.h"
#include "Style/Theme.h"
#include "Views/SidebarView.h"
#include "Views/ViewFonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace texelforge {

namespace {

SidebarView::RowKind kindOf(const QModelIndex& index) {
    return static_cast<SidebarView::RowKind>(index.data(SidebarView::kindRole).toInt());
}

// Disabled takes precedence over active or inactive, so a disabled row in a focused window still
// gets the disabled colours.
QPalette::ColorGroup colourGroup(const QStyleOptionViewItem& option) {
    if (!(option.state & QStyle::State_Enabled)) return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
}

} // namespace

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const SidebarView::RowKind kind = kindOf(index);
    // The maps button and the map rows draw themselves over their rows.
    if (kind == SidebarView::RowKind::compareButton || kind == SidebarView::RowKind::map) return;

    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QPalette::ColorGroup group = colourGroup(item);
    const QRect rect = option.rect.adjusted(leadingInset, 0, -trailingInset, 0);
    painter->save();

    if (kind == SidebarView::RowKind::header) {
        painter->setFont(ViewFonts::sectionHeader(option.font));
        // Always the Active group's placeholder colour, so headers keep one colour whether or not
        // the window is active.
        painter->setPen(item.palette.color(QPalette::Active, QPalette::PlaceholderText));
        // Set on the row's lower part, leaving room above it between the sections.
        const QRect text = rect.adjusted(0, 0, 0, -4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                          QFontMetrics(painter->font()).elidedText(item.text, Qt::ElideRight, text.width()));
        painter->restore();
        return;
    }

    // The selection's highlight as the platform draws it, with nothing on it.
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    const QString title = item.text;
    // Title and icon are cleared, and the focus flag dropped, so the style paints only the panel;
    // the title is drawn below with its own elision, and the focus with FocusFrame, so neither
    // appears twice.
    item.text.clear();
    item.icon = QIcon();
    const bool focused = item.state & QStyle::State_HasFocus;
    item.state &= ~QStyle::State_HasFocus;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);

    const bool selected = item.state & QStyle::State_Selected;
    // The keyboard's place.
    if (focused) FocusFrame::paint(*painter, item, option.rect, selected);
    const QColor text = item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QRect titleRect = rect.adjusted(symbolSide + spacing, 0, 0, 0);

    if (kind == SidebarView::RowKind::category) {
        const SidebarCategory category(
            static_cast<SidebarCategory::Value>(index.data(SidebarView::categoryRole).toInt()));
        // A dark scheme's selection colour can be nearly as dark as the list: made as light as text needs,
        // since the symbols' thin lines are drawn at a part of their colour's strength.
        QColor tint = category == SidebarCategory::needsAttention
                          ? Theme::warning()
                          : Theme::readable(item.palette.color(group, QPalette::Highlight),
                                            {item.palette.color(group, QPalette::Window)});
        // On the highlight, the symbol takes the highlighted text colour, so it matches the title
        // and badge.
        if (selected) tint = text;
        // A 26-pixel row at top 0 has center y 12, so the 16-pixel symbol spans y 5 to 20.
        const QRectF symbol(rect.left(), rect.center().y() + 1 - symbolSide / 2.0, symbolSide, symbolSide);
        SystemSymbol::paint(*painter, symbol, category.symbol(), SystemSymbol::Weight::regular, tint);

        const QString badge = SidebarView::badgeText(index.data(SidebarView::countRole).toLongLong());
        const QFont digits = ViewFonts::monospacedDigits(option.font);
        const int badgeWidth = QFontMetrics(digits).horizontalAdvance(badge);
        painter->setFont(digits);
        painter->setPen(selected ? text : item.palette.color(group, QPalette::PlaceholderText));
        // A QRect's right edge is left + width - 1, so a left of rect.right() - badgeWidth + 1
        // puts the badge's last pixel on the inset trailing edge.
        painter->drawText(QRect(rect.right() - badgeWidth + 1, rect.top(), badgeWidth, rect.height()),
                          Qt::AlignRight | Qt::AlignVCenter, badge);
        titleRect.setRight(rect.right() - badgeWidth - spacing);
    }

    painter->setFont(option.font);
    painter->setPen(text);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(title, Qt::ElideMiddle, std::max(0, titleRect.width())));
    painter->restore();
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int line = option.fontMetrics.height();
    switch (kindOf(index)) {
    case SidebarView::RowKind::header:
        // Headers get 14 pixels beyond their font's line for the gap above them, and at least 26
        // in all.
        return {0, std::max(QFontMetrics(ViewFonts::sectionHeader(option.font)).height() + 14, 26)};
    case SidebarView::RowKind::compareButton:
        return {0, std::max(line + 12, 28)};
    case SidebarView::RowKind::category:
    case SidebarView::RowKind::map:
        break;
    }
    // Categories and map rows are the taller of the line and the symbol plus 10: a 16-pixel line
    // gives 26.
    return {0, std::max(line, symbolSide) + 10};
}

} // namespace texelforge
