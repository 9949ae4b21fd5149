#include "Views/PixelImage.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace texelforge {

PixelImage::PixelImage(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PixelImage::setImage(QImage image) {
    const bool resized = image.size() != image_.size();
    image_ = std::move(image);
    if (resized) updateGeometry();
    update();
}

QRectF PixelImage::imageRect() const {
    return fitted(QSizeF(image_.size()), QRectF(rect()));
}

QSize PixelImage::sizeHint() const {
    // Drawn at scale 1 whatever the image's own pixel ratio says.
    return image_.size();
}

QRectF PixelImage::fitted(const QSizeF& imageSize, const QRectF& space) {
    if (imageSize.isEmpty() || space.isEmpty()) return {};
    const qreal scale = std::min(space.width() / imageSize.width(), space.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return {space.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

void PixelImage::paint(QPainter& painter, const QRectF& space, const QImage& image) {
    const QRectF target = fitted(QSizeF(image.size()), space);
    if (target.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image, QRectF(image.rect()));
    painter.restore();
}

void PixelImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()), image_);
}

} // namespace texelforge
