#pragma once
// A bitmap fitted into its frame (proportions kept, centred) that stays sharp where it is shown at or
// above its own pixel size and is smoothed where it is shown smaller: nearest-neighbour sampling once the
// screen pixels across the shown image reach the image's width. The screen's pixels are those of the
// device being painted, so a 2× screen or a 2× grab counts double. Decorative: it carries no accessible
// text. Main thread for the widget, any thread for the painter; throws nothing.

#include "Views/ImageWidget.h"

namespace texelforge {

class FittedImage : public ImageWidget {
    Q_OBJECT

public:
    explicit FittedImage(QImage image = {}, QWidget* parent = nullptr);

    // The image's width in the widget, in points.
    qreal shownWidth() const { return imageRect().width(); }

    // Whether an image `imageWidth` pixels wide, shown `shownWidth` points wide on a screen of
    // `displayScale` pixels per point, is drawn without smoothing.
    static bool isSharp(qreal shownWidth, qreal displayScale, int imageWidth);
    // Draws the image fitted into `space`, smoothed or not by the painter's device pixels.
    static void paint(QPainter& painter, const QRectF& space, const QImage& image);
};

} // namespace texelforge
