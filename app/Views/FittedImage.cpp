#include "Views/FittedImage.h"

#include <QPainter>

#include <cmath>
#include <utility>

namespace texelforge {

namespace {

// Device pixels per point along x: the screen's ratio, and any scaling the painter was given.
qreal deviceScale(const QPainter& painter) {
    const QTransform transform = painter.deviceTransform();
    return std::hypot(transform.m11(), transform.m12());
}

} // namespace

FittedImage::FittedImage(QImage image, QWidget* parent) : ImageWidget(std::move(image), &paint, parent) {}

bool FittedImage::isSharp(qreal shownWidth, qreal displayScale, int imageWidth) {
    return shownWidth * displayScale >= imageWidth;
}

void FittedImage::paint(QPainter& painter, const QRectF& space, const QImage& image) {
    const QRectF target = fitted(QSizeF(image.size()), space);
    if (target.isEmpty()) return;
    draw(painter, target, image, !isSharp(target.width(), deviceScale(painter), image.width()));
}

} // namespace texelforge
