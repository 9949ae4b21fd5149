#pragma once
// The mip levels of the inspected texture side by side under the heading "Mip levels", bottom-aligned,
// each with its width in pixels below it. The strip shares one scale: level 0 measures 72 points on its
// longer side and every level is drawn at its own pixel size times that scale, no side under 3 points.
// Empty (heading only) until the levels are rendered. Main thread only; throws nothing.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace texelforge {

class PixelImage;

class MipStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal levelZeroPoints = 72;
    static constexpr qreal minimumSide = 3;

    explicit MipStrip(QWidget* parent = nullptr);

    // The levels rendered for a texture whose level 0 has `levelZero` pixels, level 0 first.
    void setImages(QSize levelZero, std::vector<QImage> images);
    int itemCount() const { return static_cast<int>(items_.size()); }
    // The frame of item i in points, and the widget that draws its image.
    QSizeF frame(int item) const;
    PixelImage& image(int item) const;
    QWidget& item(int item) const;

    // Points per pixel of the strip for a level 0 of this size.
    static qreal scale(QSize levelZero);
    static QSizeF frameSize(qreal scale, QSize image);

private:
    struct Item {
        QWidget* widget;
        PixelImage* image;
        QSizeF frame;
    };

    QHBoxLayout* row_;
    QSize levelZero_;
    std::vector<QImage> images_;
    std::vector<Item> items_;
};

} // namespace texelforge
