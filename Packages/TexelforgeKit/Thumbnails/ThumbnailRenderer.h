#pragma once
// Draws the textures ThumbnailSelection chose: one texture filling a square, or up to four in a 2 × 2
// grid of square cells around a dark gutter (cells in visual order: top left, top right, bottom left,
// bottom right). Each texture is cropped to its centred square and drawn with sharp pixels from the
// smallest mip level that still fills its cell. The painter draws top-down in points; `scale` is device
// pixels per point. A value; throws nothing.

#include "TexelforgeKit/Rendering/TextureRendering.h"

#include "RADIdu/Model/Lump.h"
#include "RADIdu/Model/MipTexture.h"

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <vector>

class QPainter;

namespace texelforgekit {

class ThumbnailRenderer {
public:
    explicit ThumbnailRenderer(TextureRendering rendering);

    const TextureRendering& rendering() const { return rendering_; }

    // sRGB (0.07, 0.07, 0.07).
    static const QColor& gutterColor();

    // Fills the painter's clip box (or, without a clip, its whole device).
    void draw(const std::vector<radidu::Lump>& lumps, QPainter& painter) const;
    // Draws into (0, 0, size): the largest centred square of it. Nothing for no lumps; a lump without a
    // mip texture leaves its cell empty; lumps beyond the cells are ignored.
    void draw(const std::vector<radidu::Lump>& lumps, const QSizeF& size, qreal scale,
              QPainter& painter) const;

    // One cell, the rectangle itself, for a count below 2; else four cells of side (S − g) / 2 around a
    // gutter g of 1.6 % of the side S in whole device pixels, at least one device pixel.
    static std::vector<QRectF> cells(std::int64_t count, const QRectF& rect, qreal scale);
    // The largest centred square of a size, its origin rounded to whole points.
    static QRectF centredSquare(const QSizeF& size);
    // The pixels a texture of this size needs in a cell once cropped to its shorter side.
    static std::int64_t pixelsNeeded(std::int64_t width, std::int64_t height, qreal cellSide, qreal scale);
    // The centred square of an image of this size (offsets rounded down).
    static QRect centredCrop(std::int64_t width, std::int64_t height);
    // A board of 8 × 8 squares of side / 8, light grey with darker squares where row + column is even.
    static void drawCheckerboard(const QRectF& rect, QPainter& painter);

private:
    void drawTexture(const radidu::Lump& lump, const QRectF& cell, qreal scale, QPainter& painter) const;

    TextureRendering rendering_;
};

} // namespace texelforgekit
