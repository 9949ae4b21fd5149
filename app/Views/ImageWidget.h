#pragma once
// What PixelImage and FittedImage share as widgets: a decorative bitmap (it carries no accessible text and
// lets mouse events through) fitted into the widget with its proportions kept, centred, and drawn by the
// subclass's painter, which decides the sampling. Its size hint is the image's size in pixels, whatever
// the image's own pixel ratio says. Main thread; throws nothing.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace texelforge {

class ImageWidget : public QWidget {
    Q_OBJECT

public:
    // Draws the image fitted into the space.
    using Painter = void (*)(QPainter& painter, const QRectF& space, const QImage& image);

    const QImage& image() const { return image_; }
    void setImage(QImage image);
    // Where the image shows in the widget.
    QRectF imageRect() const;

    QSize sizeHint() const override;

    // The largest rectangle of the image's proportions inside `space`, centred; empty for an empty image.
    static QRectF fitted(const QSizeF& imageSize, const QRectF& space);

protected:
    ImageWidget(QImage image, Painter painter, QWidget* parent);

    // Draws the whole image into `target`, smoothed or not.
    static void draw(QPainter& painter, const QRectF& target, const QImage& image, bool smooth);

    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    Painter painter_;
};

} // namespace texelforge
