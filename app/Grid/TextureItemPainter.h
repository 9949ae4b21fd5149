#pragma once
// Draws one grid tile: the selection tint and frame, the thumbnail fitted into its square with sharp
// pixels (or the document symbol for a lump that is not a texture), the name on its plate, the detail line
// and the problem badge on the picture's corner. Colours come from the palette it is given, so light and
// dark follow the view. Points are device-independent pixels; the fonts have pixel sizes, or the fixed
// rows of the tile would not fit under large desktop fonts. Main thread; throws nothing.

#include "Grid/TextureItemContent.h"
#include "Grid/TextureItemLayout.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QRectF>

class QPainter;

namespace texelforge {

class TextureItemPainter {
public:
    TextureItemPainter() = delete;

    // Fixed-pitch, 12 pixels.
    static QFont nameFont();
    // The desktop's font, 11 pixels.
    static QFont detailFont();

    // The layout of a tile `width` wide for this content.
    static TextureItemLayout layout(qreal width, const TextureItemContent& content);

    // Whether a tile `width` wide shows this content's name cut short.
    static bool nameIsElided(qreal width, const TextureItemContent& content);

    // Draws into `tile`, whose width is the tile's W. A null thumbnail leaves the square empty.
    static void paint(QPainter& painter, const QRectF& tile, const TextureItemContent& content,
                      const QImage& thumbnail, bool selected, const QPalette& palette,
                      QPalette::ColorGroup group = QPalette::Active);

    // The badge with its shadow, `scale` device pixels per point: 18 points square plus room for the shadow
    // on every side (badgeMargin). Null for a symbol that does not exist.
    static QImage badgeImage(const IssueSymbol& issue, qreal scale);
    static constexpr qreal badgeMargin = 4;
};

} // namespace texelforge
