#pragma once
// A bitmap shown at any size with nearest-neighbour sampling, so that texture pixels stay sharp squares
// when magnified. One image pixel is one point; the image keeps its proportions, fitted into the space and
// centred. Decorative: it carries no accessible text. Main thread for the widget, any thread for the
// painter; throws nothing.

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace texelforge {

class PixelImage : public QWidget {
    Q_OBJECT

public:
    explicit PixelImage(QImage image = {}, QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(QImage image);
    // Where the image shows in the widget.
    QRectF imageRect() const;

    QSize sizeHint() const override;

    // The largest rectangle of the image's proportions inside `space`, centred; empty for an empty image.
    static QRectF fitted(const QSizeF& imageSize, const QRectF& space);
    // Draws the image fitted into `space` without smoothing.
    static void paint(QPainter& painter, const QRectF& space, const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

} // namespace texelforge
