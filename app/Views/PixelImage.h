#pragma once
// A bitmap shown at any size with nearest-neighbour sampling, so that texture pixels stay sharp squares
// when magnified. One image pixel is one point; the image keeps its proportions, fitted into the space and
// centred. Decorative: it carries no accessible text. Main thread for the widget, any thread for the
// painter; throws nothing.

#include "Views/ImageWidget.h"

namespace texelforge {

class PixelImage : public ImageWidget {
    Q_OBJECT

public:
    explicit PixelImage(QImage image = {}, QWidget* parent = nullptr);

    // Draws the image fitted into `space` without smoothing.
    static void paint(QPainter& painter, const QRectF& space, const QImage& image);
};

} // namespace texelforge
