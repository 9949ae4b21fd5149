#pragma once
// Paints the list's cells in the three styles of their columns, without a widget per cell: text (a label
// truncated in the middle, aligned as its column's header; numbers need no font of their own, as the
// desktop font's digits are all one width), the name (a 24-point thumbnail, or the document symbol for a
// lump that is no texture, then the name in the fixed-pitch font) and the issue symbol, centred in its
// colour. The name cell's thumbnail comes from a lookup the list gives, as the list keeps each shown row's
// picture itself. Main thread; throws nothing.

#include "List/ListColumn.h"

#include <QImage>
#include <QStyledItemDelegate>

#include <functional>

namespace texelforge {

class ListCellView : public QStyledItemDelegate {
    Q_OBJECT

public:
    using ThumbnailLookup = std::function<QImage(const QModelIndex&)>;

    static constexpr qreal thumbnailSide = 24;
    static constexpr qreal inset = 2;
    // A text cell's margin on each side: the inset and a space of the font, so that a right-aligned number
    // and the text of the next column never touch.
    static qreal textInset(const QFont& font);
    static constexpr qreal labelGap = 8;
    static constexpr qreal documentSymbolPoints = 14;
    static constexpr qreal issueSymbolPoints = 12;

    explicit ListCellView(QObject* parent = nullptr);

    void setThumbnailLookup(ThumbnailLookup lookup) { thumbnailLookup_ = std::move(lookup); }

    // The cell style of the column at `index`.
    static ListColumn::CellStyle style(const QModelIndex& index);
    // Where a name cell's thumbnail square goes in the cell.
    static QRectF thumbnailRect(const QRectF& cell);
    // Where a name cell's label goes.
    static QRectF nameRect(const QRectF& cell);
    static QFont nameFont();

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    ThumbnailLookup thumbnailLookup_;
};

} // namespace texelforge
