/*
 * Holds one image and paints it through a function pointer chosen by the subclass, which receives
 * the widget's whole rectangle and the image. `fitted` and `draw` are the helpers such a painter
 * uses to place and sample it. `setImage` asks for a new layout only when the pixel size changes,
 * since `sizeHint` follows that size.
 */
#include "Views/ImageWidget.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace texelforge {

ImageWidget::ImageWidget(QImage image, Painter painter, QWidget* parent)
    : QWidget(parent), image_(std::move(image)), painter_(painter) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ImageWidget::setImage(QImage image) {
    // Compared before the move, while `image_` still holds the old size.
    const bool resized = image.size() != image_.size();
    image_ = std::move(image);
    if (resized) updateGeometry();
    update();
}

QRectF ImageWidget::imageRect() const {
    return fitted(QSizeF(image_.size()), QRectF(rect()));
}

QSize ImageWidget::sizeHint() const {
    // Drawn at scale 1 whatever the image's own pixel ratio says.
    return image_.size();
}

QRectF ImageWidget::fitted(const QSizeF& imageSize, const QRectF& space) {
    if (imageSize.isEmpty() || space.isEmpty()) return {};
    // The smaller ratio keeps the whole image inside. For example, a 64×32 image in a 200×200
    // space scales by min(3.125, 6.25) = 3.125 to 200×100, placed at y 50.
    const qreal scale = std::min(space.width() / imageSize.width(), space.height() / imageSize.height());
    const QSizeF size = imageSize * scale;
    return {space.center() - QPointF(size.width() / 2, size.height() / 2), size};
}

void ImageWidget::draw(QPainter& painter, const QRectF& target, const QImage& image, bool smooth) {
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(target, image, QRectF(image.rect()));
    painter.restore();
}

void ImageWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter_(painter, QRectF(rect()), image_);
}

} // namespace texelforge
