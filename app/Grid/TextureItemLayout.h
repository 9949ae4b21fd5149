#pragma once
// Where the parts of one grid tile go, in points from the tile's top-left corner. A tile of width W holds
// a square of side W − 20 (the thumbnail size), the name plate under it and the detail line below that;
// the badge sits on the top-right corner of the picture as drawn, not of the square. A value; throws
// nothing.

#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>

namespace texelforge {

struct TextureItemLayout {
    // The thumbnail square grown by 5 on every side: tint and frame of a selected tile.
    QRectF selection;
    // The thumbnail square.
    QRectF thumbnail;
    // Where the picture is drawn: the texture fitted into the square and centred, else the whole square.
    QRectF picture;
    // The document symbol of a lump that is not a texture: the square inset by a fifth on every side.
    QRectF symbol;
    QRectF badge;
    QRectF name;
    QRectF namePlate;
    QRectF detail;

    // `nameWidth`: the width of the whole name as set.
    static TextureItemLayout make(qreal width, const std::optional<QSize>& textureSize, qreal nameWidth);

    // The size of a tile around a thumbnail square of `thumbnailSize` points.
    static QSizeF tileSize(qreal thumbnailSize) { return {thumbnailSize + 20, thumbnailSize + 60}; }
};

} // namespace texelforge
