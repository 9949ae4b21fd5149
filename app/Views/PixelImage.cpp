/*
 * Hands paint to ImageWidget as its drawing function. paint fits the image into the space and
 * draws nothing when the fitted rectangle is empty.
 */
#include "Views/PixelImage.h"

#include <utility>

namespace texelforge {

PixelImage::PixelImage(QImage image, QWidget* parent) : ImageWidget(std::move(image), &paint, parent) {}

void PixelImage::paint(QPainter& painter, const QRectF& space, const QImage& image) {
    const QRectF target = fitted(QSizeF(image.size()), space);
    if (!target.isEmpty()) draw(painter, target, image, false);
}

} // namespace texelforge
