/*
 * The painter-only draw finds its box from the clip or the device, derives device pixels per point
 * for images, and passes the box size to the sized draw. The sized draw clips to the centred
 * square, splits it into cells over a gutter fill and draws each lump with drawTexture.
 * drawTexture classifies the lump through the profile, asks the rendering for a mip level fit for
 * the pixels needed and for that level's image, then crops the image square. It draws the result
 * unsmoothed, over a checkerboard when the kind has transparent indices.
 */
#include "TexelforgeKit/Thumbnails/ThumbnailRenderer.h"

#include "TexelforgeKit/Ordering/TextureCategory.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace texelforgekit {

using radidu::SurfaceKind;

ThumbnailRenderer::ThumbnailRenderer(TextureRendering rendering) : rendering_(std::move(rendering)) {}

const QColor& ThumbnailRenderer::gutterColor() {
    static const QColor color = QColor::fromRgbF(0.07f, 0.07f, 0.07f, 1);
    return color;
}

std::vector<QRectF> ThumbnailRenderer::cells(std::int64_t count, const QRectF& rect, qreal scale) {
    if (count < 2) return {rect};
    const qreal side = rect.width();
    // Example: a side of 256 at scale 2 gives round(8.192) / 2 = 4 points of gutter and cells of
    // 126. A side of 20 at scale 1 rounds to 0, so the one-pixel minimum applies.
    const qreal gutter = std::max(std::round(scale * side * 0.016) / scale, 1 / scale);
    const qreal cell = (side - gutter) / 2;
    const qreal left = rect.left();
    const qreal top = rect.top();
    const qreal far = cell + gutter;
    return {QRectF(left, top, cell, cell), QRectF(left + far, top, cell, cell),
            QRectF(left, top + far, cell, cell), QRectF(left + far, top + far, cell, cell)};
}

QRectF ThumbnailRenderer::centredSquare(const QSizeF& size) {
    const qreal side = std::min(size.width(), size.height());
    // A 300 × 200 size gives a 200 square at (50, 0); with 301 × 200, the offset 50.5 rounds to
    // 51.
    return {std::round((size.width() - side) / 2), std::round((size.height() - side) / 2), side, side};
}

std::int64_t ThumbnailRenderer::pixelsNeeded(std::int64_t width, std::int64_t height, qreal cellSide,
                                             qreal scale) {
    const auto shorter = static_cast<qreal>(std::min(width, height));
    const auto longer = static_cast<qreal>(std::max(width, height));
    if (shorter <= 0) return 0;
    // The longer side is scaled by what lets the shorter side fill the cell, so 128 × 64 in a
    // 100-point cell at scale 2 needs 400 pixels. An empty or negative side needs none.
    return static_cast<std::int64_t>(std::ceil(scale * cellSide * longer / shorter));
}

QRect ThumbnailRenderer::centredCrop(std::int64_t width, std::int64_t height) {
    const std::int64_t side = std::min(width, height);
    return {static_cast<int>((width - side) / 2), static_cast<int>((height - side) / 2),
            static_cast<int>(side), static_cast<int>(side)};
}

void ThumbnailRenderer::drawCheckerboard(const QRectF& rect, QPainter& painter) {
    painter.fillRect(rect, QColor::fromRgbF(0.92f, 0.92f, 0.92f, 1));
    const QColor dark = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1);
    const qreal square = rect.width() / 8;
    for (int row = 0; row < 8; ++row) {
        // Starting each row at row % 2 darkens the squares where row + column is even; the
        // square's side comes from the width alone.
        for (int column = row % 2; column < 8; column += 2)
            painter.fillRect(QRectF(rect.left() + column * square, rect.top() + row * square, square, square),
                             dark);
    }
}

void ThumbnailRenderer::draw(const std::vector<radidu::Lump>& lumps, QPainter& painter) const {
    const QPaintDevice* device = painter.device();
    QRectF box;
    if (painter.hasClipping())
        box = painter.clipBoundingRect();
    else if (device)
        box = QRectF(0, 0, device->width() / device->devicePixelRatioF(),
                     device->height() / device->devicePixelRatioF());
    // The negated tests also reject NaN; with no clip and no device, the empty box returns here.
    if (!(box.width() > 0) || !(box.height() > 0)) return;
    qreal scale = 1;
    // Example: a 512-pixel-wide image with a 256-point box gives scale 2; other devices keep scale
    // 1.
    if (device && device->devType() == QInternal::Image && device->width() > 0)
        scale = static_cast<qreal>(device->width()) / box.width();
    painter.save();
    painter.translate(box.topLeft());
    draw(lumps, box.size(), scale, painter);
    painter.restore();
}

void ThumbnailRenderer::draw(const std::vector<radidu::Lump>& lumps, const QSizeF& size, qreal scale,
                             QPainter& painter) const {
    if (lumps.empty()) return;
    const QRectF square = centredSquare(size);
    painter.save();
    // IntersectClip keeps any clip the caller had already set.
    painter.setClipRect(square, Qt::IntersectClip);
    const auto cellRects = cells(static_cast<std::int64_t>(lumps.size()), square, scale);
    // The gutter shows only in the gaps between the cells drawn over it.
    if (lumps.size() > 1) painter.fillRect(square, gutterColor());
    for (std::size_t i = 0; i < lumps.size() && i < cellRects.size(); ++i)
        drawTexture(lumps[i], cellRects[i], scale, painter);
    painter.restore();
}

void ThumbnailRenderer::drawTexture(const radidu::Lump& lump, const QRectF& cell, qreal scale,
                                    QPainter& painter) const {
    const radidu::MipTexture* texture = lump.mipTexture();
    if (!texture) return;
    const SurfaceKind kind = rendering_.profile().classify(lump.facts());
    const std::int64_t needed = pixelsNeeded(texture->width(), texture->height(), cell.width(), scale);
    const std::int64_t level = rendering_.previewLevel(*texture, kind, needed, 1.0);
    const auto image = rendering_.image(*texture, kind, level);
    if (!image) return;
    const QImage cropped = image->copy(centredCrop(image->width(), image->height()));
    // A missing image or an empty crop leaves the cell as it was.
    if (cropped.isNull()) return;
    if (!rendering_.transparentIndices(kind).empty()) drawCheckerboard(cell, painter);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(cell, cropped);
    painter.restore();
}

} // namespace texelforgekit
