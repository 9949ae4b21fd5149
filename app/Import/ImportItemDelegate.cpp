/*
 * Each row is painted in two passes. The style first draws its item panel with the text and icon
 * cleared, so the selection and hover background stay native. Then the thumbnail and up to three
 * text lines are drawn by hand. sizeHint and paint share textHeight, so the height a row asks for
 * is the height its text block is centred in; a row whose folder role is empty asks for one
 * caption line less. Colours come from the option's palette and switch to the highlighted text
 * colour on a selected row.
 */
#include "Import/ImportItemDelegate.h"

#include "Import/ImportItemListModel.h"
#include "Style/Theme.h"
#include "Views/FittedImage.h"
#include "Views/TextStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace texelforge {

namespace {

// Space kept left and right of the row's content; the text gets what remains after it, the
// thumbnail and the spacing.
constexpr int horizontalInset = 8;
// Two points of the row's own and the list's breathing room.
constexpr int verticalInset = 5;
constexpr int spacing = 10;
constexpr int lineSpacing = 2;

struct Lines {
    QString name;
    QString folder;
    QString sizeLine;
    bool hasAlpha = false;
};

Lines lines(const QModelIndex& index) {
    return {index.data(Qt::DisplayRole).toString(), index.data(ImportItemListModel::folderRole).toString(),
            index.data(ImportItemListModel::sizeLineRole).toString(),
            index.data(ImportItemListModel::hasAlphaRole).toBool()};
}

// The name line, one caption line for the size, and one more caption line when there is a folder:
// with a name height of 17 and captions of 14 that is 17 + 2 + 14 = 33, or 33 + 2 + 14 = 49 with a
// folder.
int textHeight(const QFont& body, bool hasFolder) {
    const QFontMetrics name(body), caption(TextStyle::caption());
    return name.height() + lineSpacing + caption.height() + (hasFolder ? lineSpacing + caption.height() : 0);
}

} // namespace

QColor ImportItemDelegate::sizeLineColor(const QPalette& palette, bool hasAlpha) {
    return hasAlpha ? Theme::warningText(palette) : palette.color(QPalette::PlaceholderText);
}

QSize ImportItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool hasFolder = !index.data(ImportItemListModel::folderRole).toString().isEmpty();
    // The row is as tall as the taller of the thumbnail and the text block, plus the inset above
    // and below: a text block of 49 gives 49 + 2 × 5 = 59.
    const int height = std::max(thumbnailSide, textHeight(option.font, hasFolder)) + 2 * verticalInset;
    // When the option's rect has no positive width, the hint's width is 200.
    return {option.rect.width() > 0 ? option.rect.width() : 200, height};
}

void ImportItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Only the panel is left for the style to draw; the texts follow with their own fonts and
    // elision.
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    const Lines shown = lines(index);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    const QRect content =
        option.rect.adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);

    painter->save();
    // The box is centred vertically in the content; a row without a thumbnail leaves it empty, and
    // the text still starts after it.
    const QRect box(content.left(), content.center().y() - thumbnailSide / 2, thumbnailSide, thumbnailSide);
    if (const QImage thumbnail = index.data(Qt::DecorationRole).value<QImage>(); !thumbnail.isNull())
        FittedImage::paint(*painter, QRectF(box), thumbnail);

    const int left = box.right() + 1 + spacing;
    // Clamped at zero so a row narrower than its insets and thumbnail gives no negative text
    // width.
    const int width = std::max(0, content.right() + 1 - left);
    const QFont caption = TextStyle::caption();
    const QFontMetrics nameMetrics(option.font), captionMetrics(caption);
    // The text block's top, so the block is centred on the same line as the thumbnail.
    int y = content.center().y() - textHeight(option.font, !shown.folder.isEmpty()) / 2;

    const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary =
        selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::PlaceholderText);
    // On a selected row the secondary lines use the highlighted text colour at 80% opacity, below
    // the name in weight.
    if (selected) secondary.setAlphaF(0.8f);

    painter->setFont(option.font);
    painter->setPen(primary);
    painter->drawText(QRect(left, y, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(shown.name, Qt::ElideMiddle, width));
    y += nameMetrics.height() + lineSpacing;

    painter->setFont(caption);
    if (!shown.folder.isEmpty()) {
        painter->setPen(secondary);
        // Cut from the front, so the last components, the ones nearest the picture, stay visible.
        painter->drawText(QRect(left, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(shown.folder, Qt::ElideLeft, width));
        y += captionMetrics.height() + lineSpacing;
    }
    // A selected row drops the warning colour and uses the secondary colour for the size line.
    painter->setPen(selected ? secondary : sizeLineColor(palette, shown.hasAlpha));
    // Cut from the start: the size the texture will have, at the end, is what the line is for.
    painter->drawText(QRect(left, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(shown.sizeLine, Qt::ElideLeft, width));
    painter->restore();
}

} // namespace texelforge
