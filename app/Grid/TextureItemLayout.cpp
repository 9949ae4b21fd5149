/*
 * Computes a tile's rectangles from its width. The texture's size shapes only the picture, and the
 * name's width shapes only the plate.
 */
#include "Grid/TextureItemLayout.h"

#include <algorithm>

namespace texelforge {

TextureItemLayout TextureItemLayout::make(qreal width, const std::optional<QSize>& textureSize,
                                          qreal nameWidth) {
    const qreal side = std::max<qreal>(width - 20, 0);
    TextureItemLayout layout;
    layout.selection = QRectF(5, 5, side + 10, side + 10);
    layout.thumbnail = QRectF(10, 10, side, side);
    layout.picture = layout.thumbnail;
    if (textureSize && textureSize->width() > 0 && textureSize->height() > 0) {
        // Aspect fit. A 128×64 texture in a 96 square scales by min(0.75, 1.5) = 0.75 to 96×48,
        // centred with 24 points above and below.
        const qreal scale = std::min(side / textureSize->width(), side / textureSize->height());
        const QSizeF fitted(textureSize->width() * scale, textureSize->height() * scale);
        layout.picture =
            QRectF(layout.thumbnail.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    layout.symbol = layout.thumbnail.adjusted(0.2 * side, 0.2 * side, -0.2 * side, -0.2 * side);
    // The badge follows the drawn picture's top-right corner and overhangs it by 4.5 points on
    // each side.
    layout.badge = QRectF(layout.picture.right() - 13.5, layout.picture.top() - 4.5, 18, 18);

    // The plate is the name's width plus 12, capped at the tile width less 4; the painter elides
    // any name too wide for it.
    const qreal plate = std::min(nameWidth + 12, width - 4);
    const qreal line = 10 + side + 7;
    layout.name = QRectF((width - plate) / 2, line + 1, plate, 16);
    layout.namePlate = QRectF((width - plate) / 2, line, plate, 18);
    // The detail row is 19 points below the plate's top and spans the tile less 2 on each side.
    // Together with the plate, this fills the 60 points that tileSize adds under the square.
    layout.detail = QRectF(2, line + 19, width - 4, 15);
    return layout;
}

} // namespace texelforge
