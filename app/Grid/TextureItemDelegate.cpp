/*
 * Paints and sizes grid tiles. paint takes the picture from the grid's lookup when one is set,
 * else from thumbnailRole, chooses the palette group from the item state, and leaves the drawing
 * to TextureItemPainter. sizeHint derives every tile's size from the one shared thumbnail size.
 * helpEvent shows the issue text over the badge, shows the full name when the name is elided, and
 * shows nothing otherwise.
 */
#include "Grid/TextureItemDelegate.h"

#include "Grid/TextureItemPainter.h"
#include "Style/FocusFrame.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace texelforge {

TextureItemDelegate::TextureItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TextureItemDelegate::setThumbnailSize(qreal points) {
    // An equal size returns early, so the view is not asked to lay out again. The invalid index
    // names no single tile, because the size is shared by all tiles.
    if (thumbnailSize_ == points) return;
    thumbnailSize_ = points;
    emit sizeHintChanged(QModelIndex());
}

TextureItemContent TextureItemDelegate::content(const QModelIndex& index) {
    return index.data(TextureItemContent::contentRole).value<TextureItemContent>();
}

void TextureItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const QImage thumbnail = thumbnailLookup_ ? thumbnailLookup_(index)
                                              : index.data(TextureItemContent::thumbnailRole).value<QImage>();
    // Disabled wins over inactive: a disabled tile in an active window still gets the Disabled
    // colours.
    QPalette::ColorGroup group = QPalette::Active;
    if (!(option.state & QStyle::State_Enabled))
        group = QPalette::Disabled;
    else if (!(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    TextureItemPainter::paint(*painter, option.rect, content(index), thumbnail,
                              option.state & QStyle::State_Selected, option.palette, group);
    // The keyboard's place: round the tile, clear of the picture.
    if (option.state & QStyle::State_HasFocus) FocusFrame::paint(*painter, option, option.rect);
}

QSize TextureItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const QSizeF size = TextureItemLayout::tileSize(thumbnailSize_);
    // Rounded up so no fraction of the tile is cut off. A thumbnail size of 96.5 gives 116.5 by
    // 156.5, hinted as 117 by 157.
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

std::optional<QRectF> TextureItemDelegate::badgeRect(const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) {
    const TextureItemContent tile = content(index);
    if (!tile.issue) return std::nullopt;
    // The layout is relative to the tile, so the badge is shifted by the tile's top-left corner
    // into view coordinates.
    return TextureItemPainter::layout(option.rect.width(), tile).badge.translated(option.rect.topLeft());
}

bool TextureItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!event || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto badge = badgeRect(option, index);
    // The badge is checked first, so hovering it shows the issue rather than the name.
    if (badge && badge->contains(event->pos())) {
        QToolTip::showText(event->globalPos(), content(index).issue->description,
                           view ? view->viewport() : nullptr, badge->toAlignedRect());
        return true;
    }
    // A name the tile cuts short is shown whole; otherwise the tile has no tool tip, its name and detail
    // are on it already.
    const TextureItemContent tile = content(index);
    if (TextureItemPainter::nameIsElided(option.rect.width(), tile)) {
        QToolTip::showText(event->globalPos(), tile.name, view ? view->viewport() : nullptr, option.rect);
        return true;
    }
    // Hides a tip still showing from another tile. Returning true keeps the base class from
    // handling the event.
    QToolTip::hideText();
    event->ignore();
    return true;
}

} // namespace texelforge
