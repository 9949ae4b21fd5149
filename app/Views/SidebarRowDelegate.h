#pragma once
// Draws the sidebar's rows: a section header as small semibold secondary text; a category as its symbol
// (the accent colour, as readable on the list as text; the warning colour for the textures that need
// attention), its title and, at the trailing edge, its count with the current locale's grouping in
// equal-width digits and the secondary colour; the row the keyboard is on carries the focus mark.
// Rows that hold a widget (the maps button, the map rows) are left to it. Main thread; throws nothing.

#include <QStyledItemDelegate>

namespace texelforge {

class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int leadingInset = 10;
    static constexpr int trailingInset = 10;
    static constexpr int symbolSide = 16;
    static constexpr int spacing = 6;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace texelforge
