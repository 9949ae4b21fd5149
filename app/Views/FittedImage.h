#pragma once
// A bitmap fitted into its frame (proportions kept, centred) that stays sharp where it is shown at or
// above its own pixel size and is smoothed where it is shown smaller: nearest-neighbour sampling once the
// screen pixels across the shown image reach the image's width. The screen's pixels are those of the
// device being painted, so a 2× screen or a 2× grab counts double. Decorative: it carries no accessible
// text. Main thread for the widget, any thread for the painter; throws nothing.

#include <QImage>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace texelforge {

class FittedImage : public QWidget {
    Q_OBJECT

public:
    explicit FittedImage(QImage image = {}, QWidget* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(QImage image);
    // Where the image shows in the widget, and its width there in points.
    QRectF imageRect() const;
    qreal shownWidth() const { return imageRect().width(); }

    QSize sizeHint() const override;

    // Whether an image `imageWidth` pixels wide, shown `shownWidth` points wide on a screen of
    // `displayScale` pixels per point, is drawn without smoothing.
    static bool isSharp(qreal shownWidth, qreal displayScale, int imageWidth);
    // Draws the image fitted into `space`, smoothed or not by the painter's device pixels.
    static void paint(QPainter& painter, const QRectF& space, const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

} // namespace texelforge
