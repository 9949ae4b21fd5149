#include "Views/FittedImage.h"

#include "Views/PixelImage.h"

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

FittedImage::FittedImage(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FittedImage::setImage(QImage image) {
    const bool resized = image.size() != image_.size();
    image_ = std::move(image);
    if (resized) updateGeometry();
    update();
}

QRectF FittedImage::imageRect() const {
    return PixelImage::fitted(QSizeF(image_.size()), QRectF(rect()));
}

QSize FittedImage::sizeHint() const {
    return image_.size();
}

bool FittedImage::isSharp(qreal shownWidth, qreal displayScale, int imageWidth) {
    return shownWidth * displayScale >= imageWidth;
}

void FittedImage::paint(QPainter& painter, const QRectF& space, const QImage& image) {
    const QRectF target = PixelImage::fitted(QSizeF(image.size()), space);
    if (target.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          !isSharp(target.width(), deviceScale(painter), image.width()));
    painter.drawImage(target, image, QRectF(image.rect()));
    painter.restore();
}

void FittedImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), image_);
}

} // namespace texelforge
