/*
 * Paints each list cell itself: the style draws only the row's background and selection, and then
 * a branch chosen by the column's CellStyle draws the content. The static helpers thumbnailRect,
 * nameRect and textInset fix where a name cell's square and label and a text cell's margins go.
 * The name cell's picture comes from the lookup given to setThumbnailLookup; without one, or with
 * a null image, only the label shows. Name and issue cells read their name, opaque flag and issue
 * from the model's contentRole.
 */
#include "List/ListCellView.h"

#include "Grid/TextureItemContent.h"
#include "Grid/TextureItemPainter.h"
#include "Style/SystemSymbol.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace texelforge {

ListCellView::ListCellView(QObject* parent) : QStyledItemDelegate(parent) {}

ListColumn::CellStyle ListCellView::style(const QModelIndex& index) {
    // Columns outside allCases, including the -1 of an invalid index, fall back to plain text, so
    // the array is never read out of range.
    if (index.column() < 0 || index.column() >= static_cast<int>(ListColumn::allCases.size()))
        return ListColumn::CellStyle::text;
    return ListColumn::allCases[static_cast<std::size_t>(index.column())].cellStyle();
}

QRectF ListCellView::thumbnailRect(const QRectF& cell) {
    // Example: a cell from x 0 and y 0 to 28 gives the square x 2 to 26, y 2 to 26. It is inset
    // from the left and centred vertically, 24 points a side.
    return QRectF(cell.left() + inset, cell.center().y() - thumbnailSide / 2, thumbnailSide, thumbnailSide);
}

QRectF ListCellView::nameRect(const QRectF& cell) {
    const qreal left = thumbnailRect(cell).right() + labelGap;
    // The label starts labelGap past the square. For a cell at left 0 that is 26 + 8 = 34. The
    // width is clamped at zero when the cell is narrower than that plus the right inset, so
    // elidedText never gets a negative width.
    return QRectF(left, cell.top(), std::max<qreal>(cell.right() - inset - left, 0), cell.height());
}

qreal ListCellView::textInset(const QFont& font) {
    return inset + QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
}

QFont ListCellView::nameFont() {
    return TextureItemPainter::nameFont();
}

void ListCellView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The text is kept before it is cleared. Clearing both the text and HasDisplay stops the style
    // drawing a second copy under the elided one.
    const QString text = item.text;
    // The style draws the row's selection; the content is ours. Rows are selected whole, so no one cell
    // shows the focus.
    item.text.clear();
    item.features &= ~QStyleOptionViewItem::HasDisplay;
    item.state &= ~QStyle::State_HasFocus;
    const QWidget* widget = option.widget;
    // Without a widget the application style draws the background.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    // Disabled takes precedence over inactive, so a disabled row in an inactive window gets
    // disabled colours.
    QPalette::ColorGroup group = QPalette::Active;
    if (!(option.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor textColour =
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QRectF cell = option.rect;

    // The branches change font, pen and render hints; restore at the end returns the painter to
    // its former state for the next cell.
    painter->save();
    switch (ListCellView::style(index)) {
    case ListColumn::CellStyle::text: {
        const qreal margin = textInset(option.font);
        const QRectF label = cell.adjusted(margin, 0, -margin, 0);
        // The alignment comes from the model's TextAlignmentRole, so text cells line up with their
        // headers.
        const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
        painter->setFont(option.font);
        painter->setPen(textColour);
        painter->drawText(label, static_cast<int>(alignment.toInt()),
                          QFontMetricsF(option.font).elidedText(text, Qt::ElideMiddle, label.width()));
        break;
    }
    case ListColumn::CellStyle::name: {
        const auto content = index.data(TextureItemContent::contentRole).value<TextureItemContent>();
        const QRectF square = thumbnailRect(cell);
        // A lump with no picture gets the document symbol in placeholder colour, or the
        // highlighted-text colour when selected. The thumbnail lookup is not asked.
        if (content.isOpaque) {
            const QSizeF size = SystemSymbol::size(QStringLiteral("doc"), documentSymbolPoints);
            SystemSymbol::paint(*painter,
                                QRectF(square.center() - QPointF(size.width() / 2, size.height() / 2), size),
                                QStringLiteral("doc"), SystemSymbol::Weight::light,
                                option.palette.color(group, selected ? QPalette::HighlightedText
                                                                     : QPalette::PlaceholderText));
        } else if (const QImage image = thumbnailLookup_ ? thumbnailLookup_(index) : QImage();
                   !image.isNull() && !image.size().isEmpty()) {
            // Fitted, with sharp pixels.
            const QSizeF fitted = QSizeF(image.size()).scaled(square.size(), Qt::KeepAspectRatio);
            // Smoothing is off so a scaled thumbnail keeps hard pixel edges. Example: a 64×32
            // image fits the 24×24 square as 24×12, centred 6 points down.
            painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            painter->drawImage(
                QRectF(square.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
        }
        // The name is drawn whether or not a picture or symbol was drawn.
        const QFont font = nameFont();
        const QRectF label = nameRect(cell);
        painter->setFont(font);
        painter->setPen(textColour);
        painter->drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(font).elidedText(content.name, Qt::ElideMiddle, label.width()));
        break;
    }
    case ListColumn::CellStyle::symbol: {
        const auto content = index.data(TextureItemContent::contentRole).value<TextureItemContent>();
        // A row with no issue leaves the badge cell as bare background.
        if (!content.issue) break;
        const QSizeF size = SystemSymbol::size(content.issue->symbolName, issueSymbolPoints);
        // Only the symbol is antialiased; restore() clears the hint again.
        painter->setRenderHint(QPainter::Antialiasing);
        SystemSymbol::paint(*painter,
                            QRectF(cell.center() - QPointF(size.width() / 2, size.height() / 2), size),
                            content.issue->symbolName, SystemSymbol::Weight::regular, content.issue->color);
        break;
    }
    }
    painter->restore();
}

QSize ListCellView::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The height is a fixed 28 points whatever the font; the width stays as the base delegate
    // computes it.
    size.setHeight(28);
    return size;
}

} // namespace texelforge
