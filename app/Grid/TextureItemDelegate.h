#pragma once
// Paints the grid's tiles (TextureItemPainter) from the model's content role and sizes them around the
// thumbnail size, with the focus mark round the tile the keyboard is on; shows the badge's tool tip
// only over the badge. The tile's thumbnail comes from a lookup the grid gives, as the grid keeps each
// shown tile's picture itself; without one, from the model's thumbnail role. Main thread; throws nothing.

#include "Grid/TextureItemContent.h"

#include <QImage>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace texelforge {

class TextureItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using ThumbnailLookup = std::function<QImage(const QModelIndex&)>;

    explicit TextureItemDelegate(QObject* parent = nullptr);

    // The side of the thumbnail square, in points; 96 at first.
    qreal thumbnailSize() const { return thumbnailSize_; }
    void setThumbnailSize(qreal points);
    void setThumbnailLookup(ThumbnailLookup lookup) { thumbnailLookup_ = std::move(lookup); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the badge of the tile at `option.rect` is, in the view's coordinates; none without a badge.
    static std::optional<QRectF> badgeRect(const QStyleOptionViewItem& option, const QModelIndex& index);
    static TextureItemContent content(const QModelIndex& index);

private:
    qreal thumbnailSize_ = 96;
    ThumbnailLookup thumbnailLookup_;
};

} // namespace texelforge
