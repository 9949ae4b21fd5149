/*
 * Keeps the added items in a list it owns and lays them out as a grid of equal columns. columns()
 * decides how many columns fit a width. place() walks the items row by row; setGeometry() calls it
 * to move each item, and heightForWidth() calls it only to measure the height. Every change to the
 * items or to the minimum width invalidates the layout, so Qt asks for sizes and geometry again.
 */
#include "Maps/TileFlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace texelforge {

TileFlowLayout::TileFlowLayout(int minimumColumnWidth, int spacing, QWidget* parent)
    : QLayout(parent), minimumColumnWidth_(std::max(1, minimumColumnWidth)), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

TileFlowLayout::~TileFlowLayout() {
    // The layout owns its items, so it deletes those still held; an item removed through takeAt()
    // belongs to the caller.
    for (QLayoutItem* item : items_)
        delete item;
}

void TileFlowLayout::setMinimumColumnWidth(int width) {
    minimumColumnWidth_ = std::max(1, width);
    invalidate();
}

int TileFlowLayout::columns(int width) const {
    // Adding one spacing to the width accounts for n columns needing only n - 1 gaps. For example,
    // width 300, minimum 90 and spacing 10 give (300 + 10) / (90 + 10) = 3 columns. A width
    // narrower than one column still gives 1.
    return std::max(1, (width + spacing_) / (minimumColumnWidth_ + spacing_));
}

void TileFlowLayout::addItem(QLayoutItem* item) {
    items_.push_back(item);
    invalidate();
}

int TileFlowLayout::count() const {
    return static_cast<int>(items_.size());
}

QLayoutItem* TileFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* TileFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

QSize TileFlowLayout::sizeHint() const {
    return minimumSize();
}

QSize TileFlowLayout::minimumSize() const {
    int height = 0;
    // One column wide and as tall as the tallest item, the least a single row needs; the real
    // height comes from heightForWidth().
    for (const QLayoutItem* item : items_)
        height = std::max(height, item->sizeHint().height());
    return {minimumColumnWidth_, height};
}

int TileFlowLayout::heightForWidth(int width) const {
    return place(QRect(0, 0, width, 0), false);
}

void TileFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

int TileFlowLayout::place(const QRect& rect, bool apply) const {
    if (items_.empty()) return 0;
    const int n = columns(rect.width());
    // The width left after the gaps is split evenly, but never below the minimum, so a rect that
    // is too narrow overflows instead of squeezing cells. With the numbers above, (300 - 20) / 3 =
    // 93.
    const int columnWidth = std::max(minimumColumnWidth_, (rect.width() - spacing_ * (n - 1)) / n);
    int y = rect.top();
    int rowHeight = 0;
    int column = 0;
    for (QLayoutItem* item : items_) {
        const QSize size = item->sizeHint();
        if (apply) {
            const int x = rect.left() + column * (columnWidth + spacing_) + (columnWidth - size.width()) / 2;
            item->setGeometry(QRect(QPoint(x, y), size));
        }
        rowHeight = std::max(rowHeight, size.height());
        if (++column == n) {
            column = 0;
            y += rowHeight + spacing_;
            rowHeight = 0;
        }
    }
    // After a full last row the spacing already added below it is taken back; a partly filled row
    // adds its own height instead. For example, 4 items 50 high, 3 columns and spacing 10 give 60
    // after the first row, then 60 + 50 = 110.
    if (column == 0) y -= spacing_;
    else y += rowHeight;
    return y - rect.top();
}

} // namespace texelforge
