/*
 * Paints one frame tile as a side × side widget with the picture inset by the margin: a slot
 * without a frame gets a centred warning symbol and an error outline, a present frame its image
 * clipped to rounded corners under an outline that shows whether it is current. Both setters
 * repaint only when their value changes.
 */
#include "Preview/FrameTile.h"

#include "Style/SystemSymbol.h"
#include "Style/Theme.h"
#include "Views/PixelImage.h"

#include <QPainter>
#include <QPainterPath>

namespace texelforge {

FrameTile::FrameTile(int slot, std::optional<radidu::UUID> frame, QWidget* parent)
    : QWidget(parent), slot_(slot), frame_(std::move(frame)) {
    setObjectName(QStringLiteral("frameTile"));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
}

void FrameTile::setCurrent(bool current) {
    // Equal values return early, so setCurrent run over every tile repaints only the tiles that
    // changed.
    if (current_ == current) return;
    current_ = current;
    update();
}

void FrameTile::setImage(const QImage& image) {
    // Equal cache keys mean the same image data, so handing a tile its unchanged image again costs
    // no repaint.
    if (image_.cacheKey() == image.cacheKey()) return;
    image_ = image;
    update();
}

void FrameTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF tile(margin, margin, picture, picture);
    const auto outline = [&](const QColor& colour, qreal width) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, width));
        painter.setBrush(Qt::NoBrush);
        // The border lies inside the tile's edge.
        const qreal inset = width / 2;
        // Insetting by half the pen keeps the stroke inside the picture: a 2-wide pen on the rect
        // 3..35 covers 2..36, the picture's own edges.
        painter.drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), 4, 4);
    };
    if (!frame_) {
        const QSizeF sign = SystemSymbol::size(QStringLiteral("exclamationmark.triangle.fill"), 14);
        SystemSymbol::paint(painter, QRectF(tile.center() - QPointF(sign.width(), sign.height()) / 2, sign),
                            QStringLiteral("exclamationmark.triangle.fill"), SystemSymbol::Weight::regular,
                            Theme::error());
        outline(Theme::error(), 1);
        return;
    }
    // A present frame with no image yet shows only its outline.
    if (!image_.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(tile, 4, 4);
        painter.save();
        painter.setClipPath(clip);
        PixelImage::paint(painter, tile, image_);
        painter.restore();
    }
    // Current tiles take a 2-wide outline in the strip's selection colour, others a 1-wide faint
    // one.
    if (current_) {
        outline(Theme::QuickLook::frameStripSelection(palette()), 2);
    } else {
        // The placeholder text colour at 30 % alpha gives the faint border.
        QColor faint = palette().color(QPalette::PlaceholderText);
        faint.setAlphaF(0.3f);
        outline(faint, 1);
    }
}

} // namespace texelforge
